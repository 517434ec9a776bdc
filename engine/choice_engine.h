// SPDX-License-Identifier: Apache-2.0
#pragma once
// The shared four-option quiz engine: the window and frame loop around the quiz
// (quiz/: the state machine of menu, playing, feedback, level complete, game complete
// and guide, as one step over moves), SDL's events turned into moves, the quiz's
// effects carried out (the session row of each game, the setting kept), and the
// screens drawn from the quiz's view.
//
// A title is a subclass that hands the engine its three settings (caption, session
// key, option columns) through the protected constructor, so the window opens with
// the title's caption from the start. Everything the engine needs of the outside
// world (window, events, frame clock, wall clock, level generator) comes in an
// EngineEnvironment, so tests run whole games without a screen and without waiting.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/color.h"
#include "common/rect.h"
#include "content/constants.h"
#include "content/language.h"
#include "content/levels.h"
#include "engine/icons.h"
#include "quiz/quiz_core.h"
#include "quiz/quiz_view.h"
#include "platform/browser_page.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/platform_utils.h"
#include "platform/font.h"
#include "presentation/ui.h"
#include "session/shared_session_logger.h"

namespace boramsol {

// The three settings a title gives the engine.
struct TitleSettings {
    std::string_view CAPTION;
    std::string_view SESSION_NAME;
    int OPTION_COLUMNS = 2;
};

// Everything the engine takes from outside. standard() is the real program.
struct EngineEnvironment {
    // Platform adjustments and SDL start-up, before the window opens.
    std::function<void()> prepare_platform;
    // Opens the window at the requested size with the caption.
    std::function<std::unique_ptr<Display>(const DisplayRequest&)> open_display;
    std::unique_ptr<EventSource> events;
    std::unique_ptr<FrameClock> clock;
    // Shuts SDL down after the frame loop.
    std::function<void()> shut_down_display;
    // The title's level generator; empty: the proverb levels of this game.
    std::function<std::unique_ptr<LevelGenerator>()> make_level_generator;
    // Where the session rows go, and the wall clock they read.
    SessionLogOptions session_log;
    // Window size and type sizes; the settings of this run unless given.
    DisplaySettings display;
    // The window's own size and place when they differ from the picture's (a small
    // screen); none: a window of the picture's size, centred.
    std::optional<WindowPlan> window;
    // The browser build's rules (and its page, when there is one).
    bool web = IS_WEB_PLATFORM;
    BrowserPage* page = nullptr;
    // Icons for picture questions and study screens; null: the process-wide cache.
    IconCache* icons = nullptr;
    // Where the player's own choices ("천천히 배우기") are kept between runs; empty:
    // not kept (the browser keeps them on its page). The fallback is used when the
    // file cannot be written (the user's data folder, as for the session log).
    std::filesystem::path settings_file;
    std::filesystem::path settings_fallback_file;

    // The real window, SDL's events and timer, the real session log.
    static EngineEnvironment standard();
};

// A style value of a content block: a number, a text, or a colour (which goes to
// the page as "#rrggbb").
using StyleValue = std::variant<long long, double, std::string, Color>;

// One positioned text for the page of the browser build to lay over the canvas.
struct ContentBlock {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    std::vector<std::pair<std::string, StyleValue>> style;  // in the order given

    friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

// Takes over a game's per-frame update and draw (the browser overlay); it calls the
// game's own _own_update and _own_draw itself.
class FrameAdapter {
public:
    virtual ~FrameAdapter() = default;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Whether the frame just run left nothing behind for the next one: it took no
    // request from outside and handed out everything it had to give.
    virtual bool settled() const { return true; }
};

class ChoiceGame {
public:
    // The engine's own settings, for a game that is no particular title.
    static constexpr std::string_view CAPTION = ENGINE_CAPTION;
    static constexpr std::string_view SESSION_NAME = "choice_game";
    static constexpr int OPTION_COLUMNS = 2;
    static constexpr TitleSettings ENGINE_DEFAULTS{CAPTION, SESSION_NAME, OPTION_COLUMNS};

    // Opens the window and makes every component; the game starts on the menu.
    explicit ChoiceGame(EngineEnvironment environment = EngineEnvironment::standard());
    virtual ~ChoiceGame();

    ChoiceGame(const ChoiceGame&) = delete;
    ChoiceGame& operator=(const ChoiceGame&) = delete;

    // The settings of the title this object is.
    const TitleSettings& title() const { return title_; }

    // ---- Frame loop.
    // Runs frames until the window is closed, then shuts the display down.
    void run();
    // One frame: events, timer step, drawing, wait on the clock for `fps` frames a
    // second (its longer rest when the game is at rest). False when the program is
    // to stop (that frame has still been updated and drawn).
    bool run_frame(int fps = FPS);
    // Handles every pending event; false after a window close.
    bool handle_events();
    // The per-frame timer step (through the frame adapter when one is installed).
    void update();
    // Draws and presents one frame (likewise).
    void draw();
    // The game's own timer step and drawing.
    void _own_update();
    void _own_draw();
    // Whether a frame that would look exactly like the one before is left as it is
    // on the surface instead of being drawn again (on by default; the pixels are the
    // same either way).
    void set_frame_reuse(bool on);
    bool frame_reuse() const { return frame_reuse_; }
    // How many frames were left as the one before.
    long long frames_reused() const { return frames_reused_; }
    // Whether the frame drawn last was left as the one before.
    bool last_frame_reused() const { return last_frame_reused_; }
    // Whether the game is at rest after the frame just run: it had no input, nothing
    // counts down, it looked exactly like the frame before and the frame adapter has
    // nothing left over. Until new input comes, every further frame would then be
    // the same frame again, so the loop may wait for input instead of running them.
    bool at_rest() const;
    // Whether frames may also be kept while the renderer's drawings are replaced.
    // Only a frame adapter that puts back what the replaced drawings recorded for
    // the kept frame may turn this on (the browser overlay does); off by default.
    void set_reuse_with_replaced_drawings(bool on);
    // What the current frame shows, as plain data: two frames with equal views
    // (on the same surface) draw the same pixels.
    QuizView view() const;
    // Installs an adapter for update and draw; the game owns it. Returns it.
    FrameAdapter* set_frame_adapter(std::unique_ptr<FrameAdapter> adapter);
    FrameAdapter* frame_adapter() const { return frame_adapter_.get(); }

    // ---- State machine.
    void start_level(int level_index);
    void _finish_session(std::string_view status);
    // Back to the menu from any screen, the one way there: a session still open (a
    // game in play, a level's summary) is finished as "stopped"; the answer's
    // message, its countdown and the summaries are let go. The
    // guide opens again where the player left it, unless `keep_guide_place` is false:
    // the page's own ways back (its "메인으로" and "그만하기", a page shown again from
    // the browser's cache) start every screen afresh, the guide at its top.
    void _return_to_menu(bool keep_guide_place = true);
    void _ensure_session_started();
    void _pointer_pressed(Point pointer_pos);
    void _handle_choice(int option_index);
    void _set_feedback(std::string_view message_key, Color color);
    void _advance_after_feedback();
    void _start_new_game();
    void _go_next_level();
    void _prepare_trial();
    void _advance_study();
    void _layout(int option_count);
    bool level_study_active() const;
    // The countdown a new feedback starts with: 72 frames, 60 in the browser.
    int feedback_frames() const;
    // Whether a press now would come too soon after the screen it acts on first
    // showed (a question, a level's summary, the game's end, the guide): then it
    // was meant for the screen before and does nothing. Arrows and Escape are not
    // presses. Off in the feedback, which takes no press at all, and on the menu
    // unless a summary's press led to it.
    bool _press_too_soon();
    // Whether that guard still runs for the screen as the last frame left it.
    bool press_guard_running() const;

    // ---- "천천히 배우기", the gentle way to learn (off until the player turns it on).
    // Turns it on or off; on the desktop the choice is written to the settings file.
    void set_gentle_learning(bool on);
    // Whether the answer's message that shows now waits for "다음" (Space, Return,
    // its button) instead of counting down.
    bool answer_waits() const;
    // "다음" on a waiting message: the next question (or the level's summary).
    void _continue_after_feedback();
    // The desktop's toggle on the menu, and the "다음" button of a waiting message.
    Rect gentle_toggle_rect() const;
    Rect gentle_next_rect() const;

    // ---- The desktop's own "그만하기" in the top bar and the question it asks first,
    // "그만할까요?" (the browser's page shows both itself). Escape during a question or
    // its answer's message still leaves at once; on the question it keeps playing.
    // Whether the top bar shows the button (the desktop, a game in play).
    bool stop_button_shows() const;
    // The button's place in the top bar; a zero rectangle when it does not show.
    Rect stop_button_rect() const;
    // The question's panel and its two buttons, "계속하기" (which has the focus when
    // the question opens) and "그만하기".
    Rect stop_panel_rect() const;
    Rect stop_keep_rect() const;
    Rect stop_leave_rect() const;
    // Opens the question over the game in play; the answer's countdown waits meanwhile.
    void _open_stop_question();
    // "계속하기": back to the game as it was; the question shows afresh for presses.
    void _keep_playing();
    // "그만하기": the game ends as "stopped" and the menu shows.
    void _confirm_stop();

    // ---- Drawing.
    void _draw_gameplay();
    void _draw_study_screen();
    void _draw_center_text(const Rect& rect, const std::string& text, const FontHandle& font, int font_size,
                           int weight = 800);
    static StyleValue _css_color(const StyleValue& value);
    void _reset_web_content_blocks();
    void _add_web_content_block(const Rect& rect, const std::string& text,
                                std::vector<std::pair<std::string, StyleValue>> style);
    std::vector<ContentBlock> _build_web_content_blocks() const;

    bool is_web() const { return web_; }
    BrowserPage* page() const { return page_; }
    Display& display() { return *display_; }
    const DisplaySettings& display_settings() const { return display_settings_; }

    // ---- Fields.
private:
    TitleSettings title_;
    DisplaySettings display_settings_;
    bool web_ = false;
    BrowserPage* page_ = nullptr;
    IconCache* icons_ = nullptr;
    std::function<void()> shut_down_display_;
    std::unique_ptr<Display> display_;
    // What the game is in: every field below that the quiz decides is a name for a
    // part of it, and only step (through the game's own calls) changes it.
    QuizState quiz_;

public:
    // The quiz's state as it is, and one move through the quiz's rules, its
    // effects carried out (the session's rows, the setting kept) and returned.
    const QuizState& quiz() const { return quiz_; }
    Effects apply_move(const Move& move);

    SDL_Surface* screen = nullptr;  // the surface of the frame being drawn
    std::unique_ptr<EventSource> events;
    std::unique_ptr<FrameClock> clock;
    LanguageManager language_manager;
    std::unique_ptr<LevelGenerator> level_manager;
    std::unique_ptr<UIRenderer> ui_renderer;
    ScreenField state{quiz_.screen};
    int& feedback_timer = quiz_.feedback_timer;
    std::string& feedback_text = quiz_.feedback_text;
    Color& feedback_color = quiz_.feedback_color;
    std::vector<Rect>& option_rects = quiz_.option_rects;
    int& keyboard_focus_index = quiz_.keyboard_focus_index;
    std::vector<std::string>& summary_lines = quiz_.summary_lines;
    int& license_scroll_offset = quiz_.license_scroll_offset;
    int& total_score = quiz_.total_score;
    int& total_trials = quiz_.total_trials;
    bool& pending_advance = quiz_.pending_advance;
    bool& study_phase = quiz_.study_phase;
    std::vector<StudyScreen>& study_screens = quiz_.study_screens;
    int& study_index = quiz_.study_index;
    SessionLogger session_logger;
    bool& session_active = quiz_.session_active;
    std::vector<ContentBlock> _web_content_blocks;  // read through _build_web_content_blocks
    Rect& board_rect = quiz_.board_rect;
    Rect& prompt_rect = quiz_.prompt_rect;
    // "천천히 배우기": the player's choice, and what the latest answer was about (the
    // option chosen, the right one, the whole proverb), for a message that waits.
    bool& gentle_learning = quiz_.gentle_learning;
    bool& feedback_waiting = quiz_.feedback_waiting;
    int& feedback_chosen_index = quiz_.feedback_chosen_index;
    int& feedback_right_index = quiz_.feedback_right_index;
    std::string& feedback_proverb = quiz_.feedback_proverb;
    // Frames a waiting message has shown; "다음" counts from GENTLE_NEXT_GUARD_FRAMES
    // on, so that a second tap or press of the answer does not skip the message.
    int& feedback_waited = quiz_.feedback_waited;
    static constexpr int GENTLE_NEXT_GUARD_FRAMES = GENTLE_NEXT_GUARD;
    // The desktop's question "그만할까요?": whether it shows, and which of its buttons
    // has the focus (0: "계속하기", 1: "그만하기").
    bool& stop_asking = quiz_.stop_asking;
    int& stop_focus_index = quiz_.stop_focus_index;

protected:
    // For a title: its own settings, known before the window opens.
    ChoiceGame(const TitleSettings& title, EngineEnvironment environment);

private:
    // The world the quiz's rules are handed: the level generator, the texts, the
    // places the fonts decide (measured when a move needs them), the arrow rule.
    QuizWorld _world() const;
    QuizGeometry _measure() const;
    // The places measured once: they change only with the renderer, its line sizes
    // and the top bar's button.
    const QuizGeometry& _places() const;
    struct PlacesKey {
        const UIRenderer* renderer = nullptr;
        std::optional<std::string> button;
        int large_line = 0;
        int medium_line = 0;
        int small_line = 0;
        friend bool operator==(const PlacesKey&, const PlacesKey&) = default;
    };
    mutable std::optional<QuizGeometry> places_;
    mutable PlacesKey places_key_;
    // Carries out a move's effects.
    void _carry_out(const Effects& effects);
    // One of the quiz's rules run in its world, its effects carried out.
    void _quiz(const std::function<void(QuizWorld&, Effects&)>& rule);
    // The screens' parts, each drawn from the frame's view alone.
    void _draw_top_bar(const QuizView& v);
    void _draw_game(const QuizView& v);
    void _draw_study(const QuizView& v);
    void _draw_gentle_menu_toggle(const QuizView& v);
    void _draw_gentle_answer(const QuizView& v);
    void _draw_answer_marks(const QuizView& v);
    void _draw_stop_question(const QuizView& v);
    // The question's lines of explanation, wrapped to its panel.
    std::vector<std::string> _stop_explained_lines() const;
    void _pointer_event(const SDL_Event& event);
    void _shut_down_display();
    const FontHandle& _study_line_font(int size);
    SDL_Surface* _icon(const std::string& file_name, int max_size);

    // True when the surface already shows this frame: nothing it depends on changed
    // since it was drawn, and no window event came in between.
    bool _reuse_last_frame();
    void _keep_last_frame();

    std::filesystem::path settings_file_;
    std::filesystem::path settings_fallback_file_;
    std::map<int, FontHandle> study_line_fonts_;
    std::unique_ptr<FrameAdapter> frame_adapter_;
    bool frame_reuse_ = true;
    bool reuse_with_replaced_drawings_ = false;
    bool last_frame_reused_ = false;
    long long frames_reused_ = 0;
    bool web_blocks_emptied_ = false;  // _web_content_blocks counts as empty
    // The surface a frame is drawn on, and a view with the surface it was drawn on.
    struct SurfaceId {
        const SDL_Surface* surface = nullptr;
        int w = 0;
        int h = 0;
        Uint32 format = 0;
        friend bool operator==(const SurfaceId&, const SurfaceId&) = default;
    };
    struct DrawnView {
        SurfaceId surface;
        QuizView view;
        friend bool operator==(const DrawnView&, const DrawnView&) = default;
    };
    SurfaceId _surface_id() const;
    std::optional<DrawnView> last_view_;   // what the surface shows was drawn from (none: unknown)
    std::optional<DrawnView> frame_view_;  // what the frame being drawn is drawn from
    bool window_disturbed_ = false;     // a window event came since the last frame
    SurfacePtr stop_veil_;  // the layer under the question, made once
    bool had_events_ = false;           // the last handle_events found an event
};

}  // namespace boramsol
