// SPDX-License-Identifier: Apache-2.0
#include "engine/choice_engine.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "engine/player_settings.h"
#include "engine/sdl_input.h"
#include "platform/fitted_display.h"
#include "platform/platform_utils.h"
#include "platform/pointer_mapping.h"
#include "platform/screen_settings.h"
#include "presentation/keyboard_nav.h"
#include "presentation/senior_helpers.h"
#include "presentation/shapes.h"

namespace boramsol {

namespace {

// Runs the quiz in its window: SDL events become moves, the quiz's rules apply them to quiz_ and
// answer with effects, and these are carried out on the session logger and the settings file. Each
// frame handles events, updates, draws and then lets the clock wait. Drawing works from a view of
// the state and is skipped when view and surface equal those drawn last, so a change must show in
// the view to reach the screen. The functions that place the buttons serve both the drawing and
// the rules.
std::unique_ptr<Display> open_game_display(EngineEnvironment& env, const TitleSettings& title) {
    if (env.prepare_platform) env.prepare_platform();
    if (!env.open_display) throw std::runtime_error("no display to open");
    DisplayRequest request;
    request.width = env.display.SCREEN_WIDTH;
    request.height = env.display.SCREEN_HEIGHT;
    request.resizable = !env.web;
    request.caption = std::string(title.CAPTION);
    // These four are the window's own size and place, separate from the picture's width and height
    // above. The browser build leaves them unset.
    if (env.window && !env.web) {
        request.window_width = env.window->window.width;
        request.window_height = env.window->window.height;
        request.position = env.window->position;
        request.work_area = env.window->work_area;
    }
    std::unique_ptr<Display> display = env.open_display(request);
    if (!display) throw std::runtime_error("the window did not open");
    return display;
}

std::unique_ptr<LevelGenerator> make_levels(EngineEnvironment& env) {
    if (env.make_level_generator) {
        // A missing factory and one that returns null both end at LevelManager, so the result is
        // not null; _world dereferences it without a check.
        if (std::unique_ptr<LevelGenerator> levels = env.make_level_generator()) return levels;
    }
    return std::make_unique<LevelManager>();
}

SessionLogOptions default_log_options() { return SessionLogger::default_options(); }

}  // namespace

// Puts together the SDL parts of a real game. The callables only run later: prepare_platform and
// then open_display from the game's constructor, shut_down_display when run() ends.
EngineEnvironment EngineEnvironment::standard() {
    EngineEnvironment env;
    env.prepare_platform = [] {
        setup_sdl_environment();
        start_display_subsystems();
    };
    env.open_display = [](const DisplayRequest& request) -> std::unique_ptr<Display> {
        auto window = std::make_unique<SdlWindowDisplay>(request);
        if (IS_WEB_PLATFORM) return window;
        // A window smaller than the picture (a small screen) shows it scaled down.
        return std::make_unique<FittedDisplay>(std::move(window), PixelSize{request.width, request.height},
                                               COLORS.BACKGROUND);
    };
    env.events = std::make_unique<SdlEventSource>();
    env.clock = std::make_unique<SdlFrameClock>();
    env.shut_down_display = [] { SDL_Quit(); };
    env.session_log = default_log_options();
    env.display = settings();
    env.window = window_plan();
    if (!IS_WEB_PLATFORM) {
        // Beside the folder of the session log.
        try {
            env.settings_file = get_resource_path(PLAYER_SETTINGS_FILE);
            if (std::optional<std::filesystem::path> data = user_data_folder()) {
                env.settings_fallback_file = *data / PLAYER_SETTINGS_FILE;
            }
        } catch (...) {
            // Both names are emptied together, so a lookup that throws halfway does not leave one
            // of them behind. With both empty, SaveGentle writes nothing, and the environment is
            // still returned.
            env.settings_file.clear();
            env.settings_fallback_file.clear();
        }
    }
    return env;
}

ChoiceGame::ChoiceGame(EngineEnvironment environment) : ChoiceGame(ENGINE_DEFAULTS, std::move(environment)) {}

// Takes the environment by value and moves its parts out one by one, so a part must not be read
// again after its move. Members are initialised in the order the class declares them, not the
// order written here, and ui_renderer needs screen, language_manager and display_settings_ ready
// before it. Throws when no display can be opened.
ChoiceGame::ChoiceGame(const TitleSettings& title, EngineEnvironment environment)
    : title_(title),
      display_settings_(environment.display),
      web_(environment.web),
      page_(environment.page),
      icons_(environment.icons),
      shut_down_display_(std::move(environment.shut_down_display)),
      display_(open_game_display(environment, title_)),
      screen(display_->surface()),
      events(environment.events ? std::move(environment.events) : std::make_unique<SdlEventSource>()),
      clock(environment.clock ? std::move(environment.clock) : std::make_unique<SdlFrameClock>()),
      language_manager(),
      level_manager(make_levels(environment)),
      ui_renderer(std::make_unique<UIRenderer>(screen, language_manager, display_settings_.SCREEN_WIDTH,
                                               display_settings_.SCREEN_HEIGHT, display_settings_.FONT_SIZE_LARGE,
                                               display_settings_.FONT_SIZE_MEDIUM,
                                               display_settings_.FONT_SIZE_SMALL)),
      session_logger(std::string(title_.SESSION_NAME), std::move(environment.session_log)) {
    quiz_.rules = QuizRules{web_, display_settings_.SCREEN_WIDTH, display_settings_.SCREEN_HEIGHT,
                            title_.OPTION_COLUMNS};
    settings_file_ = std::move(environment.settings_file);
    settings_fallback_file_ = std::move(environment.settings_fallback_file);
    // Set directly and not through set_gentle_learning, so that reading the stored choice does not
    // pass through the effects, where SaveGentle writes that same file.
    gentle_learning = load_player_settings(PlayerSettingsPlaces{settings_file_, settings_fallback_file_}).gentle_learning;
    // The browser's page shows its own "그만하기" over the canvas.
    if (!web_) ui_renderer->top_bar_button = std::string(STOP_LABEL);
}

ChoiceGame::~ChoiceGame() = default;

// ---------------------------------------------------------------- frame loop

void ChoiceGame::run() {
    while (run_frame()) {
    }
    _shut_down_display();
}

// One pass of the loop. A close is only remembered in keep_running: update, draw and the wait
// still happen once more before run() stops and shuts the display down.
bool ChoiceGame::run_frame(int fps) {
    const bool keep_running = handle_events();
    update();
    draw();
    // At rest the next frames would change nothing, so the clock may wait for
    // input; otherwise it waits out this frame's share.
    if (at_rest()) {
        clock->rest(fps);
    } else {
        clock->tick(fps);
    }
    return keep_running;
}

// The display closes before the callback, which is SDL_Quit in the standard environment. Both
// copies of the surface pointer are cleared in between, so that neither still points to a surface
// of the closed display.
void ChoiceGame::_shut_down_display() {
    if (display_) display_->close();
    screen = nullptr;
    if (ui_renderer) ui_renderer->screen = nullptr;
    if (shut_down_display_) shut_down_display_();
}

bool ChoiceGame::handle_events() {
    // Everything pending is taken at once; a window close drops the rest.
    std::vector<SDL_Event> batch;
    SDL_Event event;
    while (events->poll(event)) batch.push_back(event);
    // Read by at_rest: a frame that brought input is followed by a normal tick, so its successor
    // comes without a long wait.
    had_events_ = !batch.empty();

    for (const SDL_Event& e : batch) {
        const SdlInput input = read_sdl_event(e);
        switch (input.kind) {
            case SdlInputKind::Close:
                // The close goes through the rules before the loop ends, so that the effects they
                // return for it are still carried out.
                apply_move(CloseMove{});
                return false;
            case SdlInputKind::Move: apply_move(*input.move); break;
            case SdlInputKind::Press: _pointer_event(e); break;
            case SdlInputKind::Window: window_disturbed_ = true; break;
            case SdlInputKind::Nothing: break;
        }
    }
    return true;
}

void ChoiceGame::_pointer_event(const SDL_Event& event) {
    // Finger fractions are of the window as it is now, which may have been resized;
    // a window that shows the picture scaled down maps the press back onto it.
    const PixelSize window = display_ ? display_->window_pixels() : PixelSize{};
    // A size that is not positive is replaced by the picture's, so that a finger's fraction is not
    // taken of nothing.
    const int w = window.width > 0 ? window.width : display_settings_.SCREEN_WIDTH;
    const int h = window.height > 0 ? window.height : display_settings_.SCREEN_HEIGHT;
    // An event that yields no point is dropped here. The page is only passed on in the browser
    // build.
    if (auto point = get_touch_pos(event, w, h, web_ ? page_ : nullptr)) {
        _pointer_pressed(display_ ? display_->window_to_picture(*point) : *point);
    }
}

// ---------------------------------------------------------------- the quiz's moves

QuizGeometry ChoiceGame::_measure() const {
    QuizGeometry g;
    // Without a renderer there are no fonts to measure, so the rules get the default geometry.
    if (!ui_renderer) return g;
    g.medium_line = ui_renderer->medium_line;
    g.gentle_toggle = gentle_toggle_rect();
    g.top_bar_button = ui_renderer->top_bar_button.has_value();
    // The two stop rectangles keep their default values when the renderer has no such button;
    // g.top_bar_button tells the rules which case holds.
    if (g.top_bar_button) {
        g.stop_button_study = ui_renderer->top_bar_button_rect(1);
        g.stop_button_question = ui_renderer->top_bar_button_rect(2);
    }
    g.stop_keep = stop_keep_rect();
    g.stop_leave = stop_leave_rect();
    return g;
}

// Measuring means wrapping text and sizing labels, so the result is kept until the key differs:
// another renderer, button label or line height. Whatever else _measure comes to depend on must
// join the key, or the rules would judge presses by old places. The returned reference shows the
// new values after a later measuring.
const QuizGeometry& ChoiceGame::_places() const {
    PlacesKey key;
    if (ui_renderer) {
        key = PlacesKey{ui_renderer.get(), ui_renderer->top_bar_button, ui_renderer->large_line,
                        ui_renderer->medium_line, ui_renderer->small_line};
    }
    if (!places_ || !(key == places_key_)) {
        places_ = _measure();
        places_key_ = std::move(key);
    }
    return *places_;
}

QuizWorld ChoiceGame::_world() const {
    // Built anew for each call and tied to this game through the captured pointer, so it must not
    // outlive it. The places are handed over as a function, so that they are worked out only when
    // a rule asks for them.
    return QuizWorld{*level_manager, language_manager, [this] { return _places(); },
                     [](const std::vector<Rect>& rects, int index, QuizKey key) {
                         return move_rect_focus(rects, index, sdl_key(key));
                     }};
}

// The rules only describe what is to happen outside quiz_; here it happens, in the order of the
// list. The order in which a rule adds its effects is therefore the order in which the logger sees
// them.
void ChoiceGame::_carry_out(const Effects& effects) {
    for (const Effect& e : effects) {
        switch (e.kind) {
            case Effect::Kind::StartSession: session_logger.start(language_manager.get_current_language()); break;
            case Effect::Kind::CountRight: session_logger.increment("correct_actions"); break;
            case Effect::Kind::CountWrong: session_logger.increment("wrong_actions"); break;
            case Effect::Kind::SetScore: session_logger.set_metric("score", e.value); break;
            case Effect::Kind::FinishSession: session_logger.finish(e.status); break;
            case Effect::Kind::SaveGentle:
                // Not kept when the file cannot be written: the choice still holds for this run.
                if (!settings_file_.empty() || !settings_fallback_file_.empty()) {
                    // The effect carries the switch as a number: 0 is off, any other value on.
                    save_player_settings(PlayerSettingsPlaces{settings_file_, settings_fallback_file_},
                                         PlayerSettings{e.value != 0});
                }
                break;
            case Effect::Kind::Quit:  // the frame loop ends (handle_events says so)
            case Effect::Kind::WordTaken:  // the page's adapter focuses the canvas
                break;
        }
    }
}

// The way in for ticks, presses, closes and moves read from events: the rules change quiz_ first,
// and their effects follow once they are done. The list is also returned, so that a caller can act
// on effects that need no work here, such as WordTaken.
Effects ChoiceGame::apply_move(const Move& move) {
    QuizWorld world = _world();
    Effects effects = step(quiz_, move, world);
    _carry_out(effects);
    return effects;
}

void ChoiceGame::_pointer_pressed(Point pointer_pos) { apply_move(PressMove{pointer_pos}); }

void ChoiceGame::update() {
    // An adapter replaces the game's own update altogether, and likewise the drawing below.
    if (frame_adapter_) {
        frame_adapter_->update();
    } else {
        _own_update();
    }
}

void ChoiceGame::draw() {
    if (frame_adapter_) {
        frame_adapter_->draw();
    } else {
        _own_draw();
    }
}

// The game owns the adapter. The returned pointer lasts until another call replaces the adapter,
// which destroys it; passing null brings back the game's own update and draw and returns null.
FrameAdapter* ChoiceGame::set_frame_adapter(std::unique_ptr<FrameAdapter> adapter) {
    frame_adapter_ = std::move(adapter);
    return frame_adapter_.get();
}

bool ChoiceGame::at_rest() const {
    // The press guard counts frames: while it runs they must keep coming at the
    // frame rate, or a rest would stretch it from 0.4 s to seconds. A waiting
    // message rests once "다음" counts, for the same reason.
    const bool waiting_settled = answer_waits() && feedback_waited >= GENTLE_NEXT_GUARD_FRAMES;
    // All of these must hold. A message that is still counting down keeps the frames coming,
    // unless it waits and its guard is over or the stop question is open. A changed picture is
    // drawn first and reused in the next frame, so rest begins with the second equal frame at the
    // earliest; with frame reuse switched off, the game's own drawing does not let it begin at
    // all.
    return !had_events_ && (feedback_timer == 0 || waiting_settled || stop_asking) && !press_guard_running() &&
           last_frame_reused_ &&
           (!frame_adapter_ || frame_adapter_->settled());
}

// One tick a frame: the rules measure time in frames, not in seconds.
void ChoiceGame::_own_update() { apply_move(TickMove{}); }

bool ChoiceGame::press_guard_running() const { return quiz::press_guard_running(quiz_); }

bool ChoiceGame::_press_too_soon() {
    QuizWorld world = _world();
    return quiz::press_too_soon(quiz_, world);
}

// ---------------------------------------------------------------- state machine

// The older names of the quiz's rules, each one call into the quiz with its effects
// carried out.
void ChoiceGame::_quiz(const std::function<void(QuizWorld&, Effects&)>& rule) {
    // The effects are gathered in fx and carried out only after the rule has returned, so a rule
    // cannot count on the log or the settings file having changed while it runs.
    QuizWorld world = _world();
    Effects fx;
    rule(world, fx);
    _carry_out(fx);
}

bool ChoiceGame::level_study_active() const { return quiz::level_study_active(quiz_); }

int ChoiceGame::feedback_frames() const { return quiz::feedback_frames(quiz_); }

void ChoiceGame::_handle_choice(int option_index) {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::handle_choice(quiz_, world, option_index, fx); });
}

void ChoiceGame::set_gentle_learning(bool on) {
    Effects fx;
    quiz::set_gentle_learning(quiz_, on, fx);
    _carry_out(fx);
}

bool ChoiceGame::answer_waits() const { return quiz::answer_waits(quiz_); }

void ChoiceGame::_continue_after_feedback() {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::continue_after_feedback(quiz_, world, fx); });
}

// This rule takes no effects list, so nothing has to be carried out after it; prepare_trial,
// layout and advance_study are called in the same way.
void ChoiceGame::_set_feedback(std::string_view message_key, Color color) {
    QuizWorld world = _world();
    quiz::set_feedback(quiz_, world, message_key, color);
}

void ChoiceGame::_advance_after_feedback() {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::advance_after_feedback(quiz_, world, fx); });
}

void ChoiceGame::_start_new_game() {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::start_new_game(quiz_, world, fx); });
}

void ChoiceGame::_go_next_level() {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::go_next_level(quiz_, world, fx); });
}

void ChoiceGame::start_level(int level_index) {
    _quiz([&](QuizWorld& world, Effects& fx) { quiz::start_level(quiz_, world, level_index, fx); });
}

void ChoiceGame::_prepare_trial() {
    QuizWorld world = _world();
    quiz::prepare_trial(quiz_, world);
}

void ChoiceGame::_advance_study() { quiz::advance_study(quiz_); }

void ChoiceGame::_layout(int option_count) { quiz::layout(quiz_, option_count); }

void ChoiceGame::_ensure_session_started() {
    Effects fx;
    quiz::ensure_session_started(quiz_, fx);
    _carry_out(fx);
}

void ChoiceGame::_finish_session(std::string_view status) {
    Effects fx;
    quiz::finish_session(quiz_, status, fx);
    _carry_out(fx);
}

void ChoiceGame::_return_to_menu(bool keep_guide_place) {
    Effects fx;
    quiz::return_to_menu(quiz_, keep_guide_place, fx);
    _carry_out(fx);
}

// ---- "그만하기" and "그만할까요?" on the desktop

bool ChoiceGame::stop_button_shows() const {
    QuizWorld world = _world();
    return quiz::stop_button_shows(quiz_, world);
}

Rect ChoiceGame::stop_button_rect() const {
    // The study screen's top bar has one row of side lines, a question's two.
    QuizWorld world = _world();
    return quiz::stop_button_rect(quiz_, world);
}

void ChoiceGame::_open_stop_question() {
    QuizWorld world = _world();
    quiz::open_stop_question(quiz_, world);
}

void ChoiceGame::_keep_playing() { quiz::keep_playing(quiz_); }

void ChoiceGame::_confirm_stop() {
    Effects fx;
    quiz::confirm_stop(quiz_, fx);
    _carry_out(fx);
}


// ---------------------------------------------------------------- drawing

void ChoiceGame::_own_draw() {
    // Cleared before the early return below, so that a frame without a surface does not count as
    // reused and the loop goes on ticking.
    last_frame_reused_ = false;
    _reset_web_content_blocks();
    // Fetched again for each frame, since the window may have been given another surface; the
    // renderer holds its own copy, which has to follow.
    screen = display_ ? display_->surface() : nullptr;
    ui_renderer->screen = screen;
    if (!screen) return;
    // Must come before the drawing, for it also works out frame_view_, which the rest of this
    // method draws from.
    last_frame_reused_ = _reuse_last_frame();
    if (last_frame_reused_) {
        ++frames_reused_;
        // The kept frame's texts for the page come with it: they are still the
        // ones the frame drawn last left.
        web_blocks_emptied_ = false;
        // The browser's canvas keeps its pixels by itself: presenting them again
        // would only copy the whole picture into it once more.
        if (!web_) display_->present_unchanged();
        return;
    }
    const Color bg = COLORS.BACKGROUND;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, bg.r, bg.g, bg.b));

    // The view that was compared is the one that is drawn, so what _keep_last_frame stores fits
    // the pixels. It is empty when reuse is off or not allowed, and the view is then made here.
    const QuizView v = frame_view_ ? frame_view_->view : view();
    switch (v.screen) {
        case Screen::Menu:
            ui_renderer->draw_menu();
            if (!web_) _draw_gentle_menu_toggle(v);
            break;
        case Screen::Playing:
        case Screen::Feedback:
            _draw_game(v);
            if (v.feedback_shows) {
                // A waiting message shows in the board on the desktop; the browser's page
                // shows it from the message and the answer's record.
                if (v.waiting && !web_) {
                    _draw_gentle_answer(v);
                } else {
                    ui_renderer->draw_feedback(v.feedback_text, v.feedback_color);
                }
            }
            // Drawn last, since its veil has to cover the game and the message alike.
            if (v.stop_asking && !web_) _draw_stop_question(v);
            break;
        case Screen::LevelComplete: ui_renderer->draw_level_complete(v.summary_lines, false); break;
        case Screen::GameComplete:
            ui_renderer->draw_game_complete(game_end_lines_of(v));
            break;
        case Screen::License: ui_renderer->draw_license(v.license_scroll_offset); break;
    }
    _keep_last_frame();
    if (web_blocks_emptied_) {
        // A frame without texts: a kept frame after it has none either.
        _web_content_blocks.clear();
        web_blocks_emptied_ = false;
    }
    display_->present();
}

// Forgetting the last view makes the next frame a drawn one, whichever way the switch goes.
void ChoiceGame::set_frame_reuse(bool on) {
    frame_reuse_ = on;
    last_view_.reset();
}

void ChoiceGame::set_reuse_with_replaced_drawings(bool on) {
    reuse_with_replaced_drawings_ = on;
    last_view_.reset();
}

QuizView ChoiceGame::view() const { return view_of(quiz_, level_manager.get()); }

// The address alone would not do: a new surface may lie where the old one was. Size and pixel
// format are compared as well, though two surfaces alike in all of these still count as the same.
ChoiceGame::SurfaceId ChoiceGame::_surface_id() const {
    if (!screen) return SurfaceId{};
    return SurfaceId{screen, screen->w, screen->h, screen->format ? screen->format->format : 0};
}

bool ChoiceGame::_reuse_last_frame() {
    // Replaced drawings may record what they are asked to draw, so a frame is kept
    // under them only when their owner puts back what they recorded (the browser
    // overlay); the page's texts of the kept frame are put back here. A window
    // event (a resize, the window shown again) may have given the window a new
    // surface: that frame is drawn.
    const bool disturbed = window_disturbed_;
    // Read once and cleared, so one window event forces one drawn frame and not a whole series.
    window_disturbed_ = false;
    frame_view_.reset();
    if (!frame_reuse_ || (ui_renderer->drawings_replaced() && !reuse_with_replaced_drawings_)) {
        // Without this, a view from before reuse was stopped could match later, although other
        // frames had been drawn since.
        last_view_.reset();
        return false;
    }
    // The surface is part of what is compared: an equal view on another surface still has to be
    // drawn.
    frame_view_ = DrawnView{_surface_id(), view()};
    // The surface still holds the last frame (only the game draws on it), so a
    // frame drawn from the same view needs no drawing at all.
    return !disturbed && last_view_ && *frame_view_ == *last_view_;
}

void ChoiceGame::_keep_last_frame() {
    // What this frame was drawn from, as worked out before it was drawn.
    last_view_ = std::move(frame_view_);
    // A moved-from optional still counts as holding a value, so it is emptied by hand. If it was
    // empty already, last_view_ is now empty too, and the next frame is drawn.
    frame_view_.reset();
}

// A given icon source goes before the general loader. Either may give null, which the callers
// check; they blit the surface and do not free it.
SDL_Surface* ChoiceGame::_icon(const std::string& file_name, int max_size) {
    return icons_ ? icons_->load(file_name, max_size) : load_icon(file_name, max_size);
}

void ChoiceGame::_draw_gameplay() { _draw_game(game_view_of(quiz_, level_manager.get())); }

void ChoiceGame::_draw_top_bar(const QuizView& v) {
    if (const std::optional<TopBarView> bar = top_bar_of(v, language_manager)) {
        ui_renderer->draw_top_bar(bar->left_lines, bar->center_line, bar->right_lines);
    }
}

void ChoiceGame::_draw_game(const QuizView& v) {
    if (v.level_study) {
        _draw_study(v);
        return;
    }
    // Without a question or its level only the background is left to show.
    if (!v.trial || !v.level) return;
    const TrialView* trial = &*v.trial;
    const Rect& board_rect = v.board_rect;
    const Rect& prompt_rect = v.prompt_rect;
    const std::vector<Rect>& option_rects = v.option_rects;
    const LanguageManager& lang = language_manager;
    const DisplaySettings& ds = display_settings_;

    _draw_top_bar(v);

    draw_panel(screen, board_rect, COLORS.WHITE, COLORS.PANEL_BORDER, 24, 2);

    const FontHandle& medium = ui_renderer->font_medium;
    const FontHandle& small = ui_renderer->font_small;
    if (!trial->image.empty()) {
        // At most 300 px, and 24 px less than the board's height: a board 200 high gives 176, one
        // 400 high gives 300.
        const int max_size = std::min(300, board_rect.height - 24);
        if (SDL_Surface* icon = _icon(trial->image, max_size)) {
            SDL_Rect dst = to_sdl(Rect::from_center(board_rect.center(), icon->w, icon->h));
            SDL_BlitSurface(icon, nullptr, screen, &dst);
        } else if (!web_) {
            // Without its icon the question would be empty on the desktop, so its text takes the
            // icon's place.
            draw_wrapped_text(screen, trial->prompt, medium, COLORS.BLACK, prompt_rect);
        }
    } else {
        _draw_center_text(prompt_rect, trial->prompt, medium, ds.FONT_SIZE_MEDIUM);
    }

    if (v.study_phase) {
        // The panel lies 26 px under the board and is 2.2 font sizes high: a medium size of 40
        // gives 88.
        const Rect study{board_rect.x, board_rect.bottom() + 26, board_rect.width,
                         static_cast<int>(ds.FONT_SIZE_MEDIUM * 2.2)};
        draw_panel(screen, study, COLORS.SOFT_BLUE, COLORS.PANEL_BORDER, 18, 2);
        _draw_center_text(study, trial->study_text, medium, ds.FONT_SIZE_MEDIUM);
        const Rect hint{board_rect.x, study.bottom() + 18, board_rect.width,
                        static_cast<int>(ds.FONT_SIZE_SMALL * 1.8)};
        _draw_center_text(hint, lang.get_text("study_continue"), small, ds.FONT_SIZE_SMALL, 700);
        // Leaves before the options are drawn, so they do not show while the player is still
        // studying.
        return;
    }

    const bool picture_options = !trial->option_images.empty();
    for (std::size_t i = 0; i < option_rects.size(); ++i) {
        const Rect& r = option_rects[i];
        if (picture_options) {
            draw_panel(screen, r, COLORS.WHITE, COLORS.PANEL_BORDER, 18, 3);
            // A rectangle without an image of its own stays a plain panel.
            if (i < trial->option_images.size()) {
                const int max_size = std::min(r.width, r.height) - 16;
                if (SDL_Surface* icon = _icon(trial->option_images[i], max_size)) {
                    SDL_Rect dst = to_sdl(Rect::from_center(r.center(), icon->w, icon->h));
                    SDL_BlitSurface(icon, nullptr, screen, &dst);
                }
            }
            continue;
        }
        // The conditional yields a string of its own, whose life the reference extends, so the
        // empty one for a rectangle without an option does not dangle either.
        const std::string& text = i < trial->options.size() ? trial->options[i] : std::string();
        // In the browser build the button is drawn blank and its text goes to the page as a block
        // of the same rectangle; drawing it here too would show it twice.
        draw_button(screen, r, web_ ? std::string_view() : std::string_view(text), ui_renderer->font_button, COLORS.WHITE,
                    COLORS.PANEL_BORDER, COLORS.BLACK);
        if (web_) {
            _add_web_content_block(r, text,
                                   {{"fontSize", static_cast<long long>(ds.FONT_SIZE_MEDIUM)},
                                    {"fontWeight", 800LL},
                                    {"color", COLORS.BLACK},
                                    {"paddingX", static_cast<long long>(ENDING_BLOCK_PADDING_X)},
                                    {"paddingY", static_cast<long long>(ENDING_BLOCK_PADDING_Y)},
                                    {"lineHeight", 1.15}});
        }
    }

    if (v.waiting) _draw_answer_marks(v);

    if (!option_rects.empty()) {
        // Keeps the index inside the list: with four options, -1 becomes 0 and 9 becomes 3.
        const int focus = std::clamp(v.keyboard_focus_index, 0, static_cast<int>(option_rects.size()) - 1);
        draw_rect_focus(screen, option_rects[static_cast<std::size_t>(focus)], COLORS.ACCENT);
    }
}

// ---- "천천히 배우기"

Rect ChoiceGame::gentle_toggle_rect() const {
    // The menu's top right corner, beside the title and away from its middle, where
    // a press starts the game. As wide as its longer label, at least 88 px high.
    const LanguageManager& lang = language_manager;
    const FontHandle& font = ui_renderer->font_small_button;
    const std::string name = lang.get_text("gentle_learning") + ": ";
    const int widest = std::max(font.measure(name + lang.get_text("gentle_on")).width,
                                font.measure(name + lang.get_text("gentle_off")).width);
    // The label gets 32 px on either side, but the button stays in the right half. In a picture
    // 1280 wide a label of 300 gives 364 and starts at 892; the widest allowed, 616, starts at
    // 640, the middle.
    const int width = std::min(widest + 64, display_settings_.SCREEN_WIDTH / 2 - 24);
    // A small line of 30 would give 70, so 88 holds; a line of 60 gives 100.
    const int height = std::max(88, ui_renderer->small_line + 40);
    return Rect{display_settings_.SCREEN_WIDTH - 24 - width, 24, width, height};
}

// Uses the same line height as _draw_gentle_answer, so that the place asked for here goes with the
// button drawn there.
Rect ChoiceGame::gentle_next_rect() const { return quiz::gentle_next_rect(quiz_, ui_renderer->medium_line); }

void ChoiceGame::_draw_gentle_menu_toggle(const QuizView& v) {
    const LanguageManager& lang = language_manager;
    // _measure gives the rules this same rectangle, so the press area moves with the drawn button.
    const Rect r = gentle_toggle_rect();
    const std::string label = lang.get_text("gentle_learning") + ": " +
                              lang.get_text(v.gentle_learning ? "gentle_on" : "gentle_off");
    // On: the accent's fill and a heavier outline, so the two states differ in more
    // than their word.
    if (v.gentle_learning) {
        draw_panel(screen, r, COLORS.ACCENT, COLORS.HEADER, 18, 5);
        // The inner button's outline has the colour of its fill and so disappears; what shows is
        // the panel's heavy outline around it.
        draw_button(screen, r.inflate(-10, -10), label, ui_renderer->font_small_button, COLORS.ACCENT, COLORS.ACCENT,
                    COLORS.BLACK);
    } else {
        draw_button(screen, r, label, ui_renderer->font_small_button, COLORS.WHITE, COLORS.HEADER, COLORS.BLACK);
    }
    const Rect hint{r.x, r.bottom() + 6, r.width, ui_renderer->small_line};
    draw_wrapped_text(screen, lang.get_text("gentle_key"), ui_renderer->font_small, COLORS.DARK_GRAY, hint);
}

void ChoiceGame::_draw_answer_marks(const QuizView& v) {
    // The right ending marked as right, the player's own (when another) as hers: a
    // heavy outline in the message's colours and a tag at the button's right end.
    if (!v.waiting) return;
    const LanguageManager& lang = language_manager;
    const int count = static_cast<int>(v.option_rects.size());
    auto mark = [&](int index, Color color, const std::string& tag) {
        // An index outside the list gets no mark, for instance the -1 of a question none of whose
        // options equals the answer.
        if (index < 0 || index >= count) return;
        const Rect& r = v.option_rects[static_cast<std::size_t>(index)];
        outline_rounded_rect(screen, r, color, 6, 18);
        // A third of the button, but at most 220 px: a button 480 wide has a tag of 160, one 900
        // wide a tag of 220.
        const int tag_width = std::min(r.width / 3, 220);
        const Rect tag_rect{r.right() - 12 - tag_width, r.y + 12, tag_width, std::max(0, r.height - 24)};
        if (web_) {
            // The coloured plate is drawn here, and the page lays the tag's text over it.
            fill_rounded_rect(screen, tag_rect, color, 12);
            _add_web_content_block(tag_rect, tag,
                                   {{"fontSize", static_cast<long long>(display_settings_.FONT_SIZE_SMALL)},
                                    {"fontWeight", 800LL},
                                    {"color", COLORS.WHITE},
                                    {"paddingX", static_cast<long long>(MARK_BLOCK_PADDING_X)},
                                    {"paddingY", static_cast<long long>(MARK_BLOCK_PADDING_Y)},
                                    {"lineHeight", 1.15}});
        } else {
            draw_button(screen, tag_rect, tag, ui_renderer->font_small_button, color, color, COLORS.WHITE);
        }
    };
    const WaitingAnswerView& answer = *v.waiting;
    mark(answer.right_index, COLORS.SUCCESS, lang.get_text("gentle_right"));
    // After a right answer both indices are equal, and the one button keeps its single tag.
    if (answer.chosen_index != answer.right_index) {
        mark(answer.chosen_index, COLORS.ERROR, lang.get_text("gentle_chosen"));
    }
}

void ChoiceGame::_draw_gentle_answer(const QuizView& v) {
    // Over the question board: the message, the whole proverb and the "다음" button.
    if (!v.waiting) return;
    const LanguageManager& lang = language_manager;
    const FontHandle& medium = ui_renderer->font_medium;
    const Rect& board_rect = v.board_rect;
    draw_panel(screen, board_rect, COLORS.WHITE, v.feedback_color, 24, 4);
    const Rect next = quiz::gentle_next_rect(board_rect, ui_renderer->medium_line);
    const int text_x = board_rect.x + 28;
    // The text ends 24 px before the button. With text_x at 128 and the button at 900, 748 px are
    // left; on a board too narrow for both, the width is 0 and not negative.
    const int text_w = std::max(0, next.x - 24 - text_x);
    const int message_h = ui_renderer->medium_line + 8;
    const Rect message{text_x, board_rect.y + 20, text_w, message_h};
    draw_wrapped_text(screen, v.feedback_text, medium, v.feedback_color, message);
    // Takes what the message leaves of the board: it starts 4 px below the message and ends 16 px
    // above the board's lower edge.
    const Rect proverb{text_x, message.bottom() + 4, text_w, std::max(0, board_rect.bottom() - 20 - message.bottom())};
    draw_wrapped_text(screen, v.waiting->proverb, medium, COLORS.BLACK, proverb);
    draw_panel(screen, next, COLORS.ACCENT, COLORS.HEADER, 18, 4);
    draw_button(screen, next.inflate(-8, -8), lang.get_text("gentle_next"), ui_renderer->font_button, COLORS.ACCENT, COLORS.ACCENT,
                COLORS.BLACK);
}

namespace {

// These distances are added up in stop_panel_rect and walked through again in _draw_stop_question;
// both must use them in the same way, or the text would run into the buttons.
constexpr int STOP_PANEL_PADDING = 40;
constexpr int STOP_TITLE_GAP = 18;
constexpr int STOP_BUTTONS_GAP = 32;

}  // namespace

std::vector<std::string> ChoiceGame::_stop_explained_lines() const {
    // The same width formula as in stop_panel_rect, less the padding: a picture 1280 wide gives
    // 960 - 80 = 880. It is repeated because stop_panel_rect needs the number of these lines for
    // its height, so calling it from here would not end.
    const int width = std::min(960, display_settings_.SCREEN_WIDTH - 80) - 2 * STOP_PANEL_PADDING;
    return wrap_text(STOP_EXPLAINED_TEXT, ui_renderer->font_medium, std::max(1, width));
}

Rect ChoiceGame::stop_panel_rect() const {
    // In the middle of the picture, away from the top bar's "그만하기": the title, the
    // explanation and the two buttons, from the fonts' line sizes.
    const UIRenderer& ui = *ui_renderer;
    const int width = std::min(960, display_settings_.SCREEN_WIDTH - 80);
    const int lines = static_cast<int>(_stop_explained_lines().size());
    const int button_height = std::max(96, ui.medium_line + 40);
    // With a large line of 60, a medium line of 40 and two lines of explanation: 80 + 60 + 18 + 96
    // + 32 + 96 = 382.
    const int height = 2 * STOP_PANEL_PADDING + ui.large_line + STOP_TITLE_GAP + lines * (ui.medium_line + 8) +
                       STOP_BUTTONS_GAP + button_height;
    return Rect::from_center({display_settings_.SCREEN_WIDTH / 2, display_settings_.SCREEN_HEIGHT / 2}, width,
                             height);
}

Rect ChoiceGame::stop_keep_rect() const {
    const Rect panel = stop_panel_rect();
    // Must stay the same formula as in stop_panel_rect, which reserved the room for this height.
    const int button_height = std::max(96, ui_renderer->medium_line + 40);
    // The two buttons share the inner width with 32 px between them: a panel 960 wide gives each
    // (960 - 80 - 32) / 2 = 424.
    const int width = (panel.width - 2 * STOP_PANEL_PADDING - 32) / 2;
    return Rect{panel.x + STOP_PANEL_PADDING, panel.bottom() - STOP_PANEL_PADDING - button_height, width,
                button_height};
}

Rect ChoiceGame::stop_leave_rect() const {
    const Rect keep = stop_keep_rect();
    // Placed from its neighbour, so both keep one size and one row; 424 + 32 + 424 fills the inner
    // width of 880.
    return Rect{keep.right() + 32, keep.y, keep.width, keep.height};
}

void ChoiceGame::_draw_stop_question(const QuizView& v) {
    // A soft layer of the background's colour over the game, the question's panel and
    // its buttons; "계속하기" filled like the other buttons that go on.
    if (!stop_veil_ && screen) {
        // Made when the question is first drawn and kept for later frames. If it cannot be made,
        // the question is drawn without a veil.
        stop_veil_.reset(SDL_CreateRGBSurfaceWithFormat(0, display_settings_.SCREEN_WIDTH,
                                                        display_settings_.SCREEN_HEIGHT, 32,
                                                        SDL_PIXELFORMAT_ARGB8888));
        if (stop_veil_) {
            const Color bg = COLORS.BACKGROUND;
            // The fill writes the alpha as it is, and the blending happens when the veil is laid
            // over the picture. At 210 of 255 about 18 percent of the game still shows through.
            SDL_FillRect(stop_veil_.get(), nullptr, SDL_MapRGBA(stop_veil_->format, bg.r, bg.g, bg.b, 210));
            SDL_SetSurfaceBlendMode(stop_veil_.get(), SDL_BLENDMODE_BLEND);
        }
    }
    if (stop_veil_) SDL_BlitSurface(stop_veil_.get(), nullptr, screen, nullptr);

    const UIRenderer& ui = *ui_renderer;
    const Rect panel = stop_panel_rect();
    draw_panel(screen, panel, COLORS.WHITE, COLORS.HEADER, 24, 4);
    const int inner_x = panel.x + STOP_PANEL_PADDING;
    const int inner_w = panel.width - 2 * STOP_PANEL_PADDING;
    int y = panel.y + STOP_PANEL_PADDING;
    draw_wrapped_text(screen, STOP_QUESTION_TEXT, ui.font_large, COLORS.BLACK, {inner_x, y, inner_w, ui.large_line});
    y += ui.large_line + STOP_TITLE_GAP;
    // These are the lines that stop_panel_rect counted, and each takes the same medium_line + 8 as
    // in its height.
    for (const std::string& line : _stop_explained_lines()) {
        draw_wrapped_text(screen, line, ui.font_medium, COLORS.DARK_GRAY, {inner_x, y, inner_w, ui.medium_line});
        y += ui.medium_line + 8;
    }
    const Rect keep = stop_keep_rect();
    const Rect leave = stop_leave_rect();
    draw_panel(screen, keep, COLORS.ACCENT, COLORS.HEADER, 18, 4);
    draw_button(screen, keep.inflate(-8, -8), KEEP_PLAYING_LABEL, ui.font_button, COLORS.ACCENT, COLORS.ACCENT,
                COLORS.BLACK);
    draw_button(screen, leave, STOP_LABEL, ui.font_button, COLORS.WHITE, COLORS.HEADER, COLORS.BLACK);
    // Only index 1 means leaving; any other value puts the frame on the button that goes on.
    draw_rect_focus(screen, v.stop_focus_index == 1 ? leave : keep, COLORS.ACCENT);
}

// A font is loaded when its size is first asked for and then kept, so that redrawing a study
// screen does not load it again.
const FontHandle& ChoiceGame::_study_line_font(int size) {
    auto it = study_line_fonts_.find(size);
    if (it == study_line_fonts_.end()) it = study_line_fonts_.emplace(size, load_ui_font(size)).first;
    return it->second;
}

void ChoiceGame::_draw_study_screen() { _draw_study(game_view_of(quiz_, level_manager.get())); }

void ChoiceGame::_draw_study(const QuizView& v) {
    if (!v.study || !v.level) return;
    const StudyView& study = *v.study;
    const DisplaySettings& ds = display_settings_;
    const LanguageManager& lang = language_manager;
    const int text_line = static_cast<int>(ds.FONT_SIZE_MEDIUM * 1.6);
    const int small_line = static_cast<int>(ds.FONT_SIZE_SMALL * 1.8);

    _draw_top_bar(v);

    const Rect& board_rect = v.board_rect;
    // Leaves 110 px under the board for the hint. In a picture 720 high with the board at 120, the
    // board ends at 610 and the hint starts at 626.
    const Rect board{board_rect.x, board_rect.y, board_rect.width, ds.SCREEN_HEIGHT - board_rect.y - 110};
    draw_panel(screen, board, COLORS.WHITE, COLORS.PANEL_BORDER, 24, 2);

    // Null both without an image and when loading fails; in either case the icon takes no room
    // below.
    SDL_Surface* icon = study.image.empty() ? nullptr : _icon(study.image, 260);
    const int used = 52 + (study.title.empty() ? 0 : text_line) + (icon ? icon->h + 14 : 0);
    const int room = board.height - used;

    int line_size = ds.FONT_SIZE_MEDIUM;
    int line_step = text_line + 4;
    const int count = static_cast<int>(study.lines.size());
    // Lines that do not fit move closer together and get a smaller font. With sizes 40 and 28,
    // eight lines need 8 * 68 = 544; in a room of 400 each gets 50, and the font becomes 33.
    // Twenty lines would get 20 each, but the step stops at 35 and the font at 28: staying
    // readable goes before fitting.
    if (count > 0 && line_step * count > room) {
        // Divides rounding down for a negative room as well: -5 shared by 3 gives -2, where plain
        // integer division would give -1. The lower limit in the next step then replaces such a
        // value.
        const int shared = room >= 0 ? room / std::max(1, count) : -((-room + count - 1) / count);
        line_step = std::max(static_cast<int>(ds.FONT_SIZE_SMALL * 1.25), shared);
        line_size = std::max(ds.FONT_SIZE_SMALL, static_cast<int>(line_step / 1.5));
    }

    int y = board.y + 26;
    if (!study.title.empty()) {
        const Rect title_rect{board.x + 24, y, board.width - 48, text_line};
        _draw_center_text(title_rect, study.title, ui_renderer->font_medium, ds.FONT_SIZE_MEDIUM);
        y = title_rect.bottom() + 10;
    }
    if (icon) {
        SDL_Rect dst = to_sdl(Rect::from_midtop({board.centerx(), y}, icon->w, icon->h));
        SDL_BlitSurface(icon, nullptr, screen, &dst);
        y = y + icon->h + 14;
    }
    if (count > 0) {
        // Asked for only when there are lines, so a screen without them loads no font.
        const FontHandle& line_font = _study_line_font(line_size);
        for (const std::string& line : study.lines) {
            _draw_center_text({board.x + 30, y, board.width - 60, line_step}, line, line_font, line_size);
            y += line_step;
        }
    }
    const Rect hint{board.x, board.bottom() + 16, board.width, small_line};
    _draw_center_text(hint, lang.get_text("study_continue"), ui_renderer->font_small, ds.FONT_SIZE_SMALL, 700);
}

// In the browser build the text becomes a block for the page, and only the size and weight count,
// not the font. On the desktop it is drawn with the font, and the size is not used.
void ChoiceGame::_draw_center_text(const Rect& rect, const std::string& text, const FontHandle& font,
                                   int font_size, int weight) {
    if (web_) {
        _add_web_content_block(rect, text,
                               {{"fontSize", static_cast<long long>(font_size)},
                                {"fontWeight", static_cast<long long>(weight)},
                                {"color", COLORS.BLACK},
                                {"paddingX", static_cast<long long>(TEXT_BLOCK_PADDING_X)},
                                {"paddingY", static_cast<long long>(TEXT_BLOCK_PADDING_Y)},
                                {"lineHeight", 1.25}});
        return;
    }
    // The page shows such a text bold: the desktop too, in the medium size.
    const bool bold = weight >= 700 && &font == &ui_renderer->font_medium;
    // The handle is compared by address, so only the renderer's own medium font turns bold. The
    // hints ask for weight 700 too, but pass the small font and keep it.
    draw_wrapped_text(screen, text, bold ? ui_renderer->font_button : font, COLORS.BLACK, rect);
}

// Turns a colour into its hex text for the page and passes other values on as they are.
StyleValue ChoiceGame::_css_color(const StyleValue& value) {
    if (const Color* c = std::get_if<Color>(&value)) return c->hex();
    return value;
}

// Emptied lazily: a frame kept as the one before has the same texts, which then
// stay where they are instead of being thrown away and copied back 60 times a
// second.
void ChoiceGame::_reset_web_content_blocks() { web_blocks_emptied_ = true; }

void ChoiceGame::_add_web_content_block(const Rect& rect, const std::string& text,
                                        std::vector<std::pair<std::string, StyleValue>> style) {
    if (!web_ || text.empty()) return;
    // The first text of a drawn frame throws out those of the frame before. A reused frame adds
    // none and takes the flag back, so its texts stay.
    if (web_blocks_emptied_) {
        _web_content_blocks.clear();
        web_blocks_emptied_ = false;
    }
    ContentBlock block{rect.x, rect.y, rect.width, rect.height, text, {}};
    for (auto& [key, value] : style) {
        // The key is compared before it is moved into the block. A colour under another key would
        // stay a Color, so a new colour property has to be added here.
        if (key == "color" || key == "bgColor" || key == "borderColor") value = _css_color(value);
        block.style.emplace_back(std::move(key), std::move(value));
    }
    _web_content_blocks.push_back(std::move(block));
}

std::vector<ContentBlock> ChoiceGame::_build_web_content_blocks() const {
    // While the flag is set, the stored blocks still belong to the frame before, so none are
    // handed out.
    if (web_blocks_emptied_) return {};
    return _web_content_blocks;
}

}  // namespace boramsol
