// SPDX-License-Identifier: Apache-2.0
#include "quiz/quiz_core.h"

#include <algorithm>
#include <climits>

#include "quiz/option_layout.h"

namespace boramsol {

namespace {

constexpr Screen ALL_SCREENS[] = {Screen::Menu,          Screen::Playing,      Screen::Feedback,
                                  Screen::LevelComplete, Screen::GameComplete, Screen::License};

}  // namespace

std::string_view screen_name(Screen screen) {
    switch (screen) {
        case Screen::Menu: return GAME_STATES.MENU;
        case Screen::Playing: return GAME_STATES.PLAYING;
        case Screen::Feedback: return GAME_STATES.FEEDBACK;
        case Screen::LevelComplete: return GAME_STATES.LEVEL_COMPLETE;
        case Screen::GameComplete: return GAME_STATES.GAME_COMPLETE;
        case Screen::License: return GAME_STATES.LICENSE;
    }
    return GAME_STATES.MENU;
}

std::optional<Screen> screen_named(std::string_view name) {
    for (const Screen s : ALL_SCREENS) {
        if (screen_name(s) == name) return s;
    }
    return std::nullopt;
}

ScreenField& ScreenField::operator=(std::string_view name) {
    if (const std::optional<Screen> s = screen_named(name)) screen_ = *s;
    return *this;
}

namespace quiz {

std::string score_line(std::string_view label, int score, int total) {
    return std::string(label) + std::to_string(score) + " / " + std::to_string(total);
}

bool in_game(const QuizState& s) { return s.screen == Screen::Playing || s.screen == Screen::Feedback; }

bool level_study_active(const QuizState& s) {
    return !s.study_screens.empty() && s.study_index < static_cast<int>(s.study_screens.size());
}

int feedback_frames(const QuizState& s) {
    return s.rules.web ? std::min(FEEDBACK_DURATION, FPS) : FEEDBACK_DURATION;
}

bool answer_waits(const QuizState& s) {
    return s.feedback_waiting && s.feedback_timer > 0 && s.screen == Screen::Feedback;
}

// ---- the press guard

namespace {

ShownScreen current_screen(const QuizState& s, QuizWorld& w) {
    ShownScreen now{s.screen};
    if (in_game(s)) {
        now.level = w.levels.current_level_index();
        now.question = w.levels.get_level_info().question;
        now.study_index = s.study_index;
        now.study_phase = s.study_phase;
        now.stop_asking = s.stop_asking;
    }
    return now;
}

}  // namespace

void note_shown_screen(QuizState& s, QuizWorld& w) {
    const ShownScreen now = current_screen(s, w);
    if (now == s.shown_screen) return;
    // A press on a level's summary or on the game's end that leads to the menu may
    // be the first of a double tap; leaving a game by Escape or from the guide is not.
    // So may a press on the question "그만할까요?", for the screen that follows it.
    s.after_stop_question = s.shown_screen.stop_asking;
    s.menu_after_press = now.screen == Screen::Menu && (s.shown_screen.screen == Screen::LevelComplete ||
                                                        s.shown_screen.screen == Screen::GameComplete ||
                                                        s.after_stop_question);
    s.shown_screen = now;
    s.screen_shown_at = s.timer_steps;
}

bool press_guard_running(const QuizState& s) {
    // The menu is guarded only when a summary's press led to it (a double tap on
    // the game's last button must not start a new game). So is the answer's message
    // when the question "그만할까요?" shows over it or has just closed (its "다음"
    // may lie under the question's buttons).
    const Screen shown = s.shown_screen.screen;
    const bool feedback_unguarded =
        shown == Screen::Feedback && !s.shown_screen.stop_asking && !s.after_stop_question;
    if (feedback_unguarded || (shown == Screen::Menu && !s.menu_after_press)) return false;
    return s.timer_steps - s.screen_shown_at < PRESS_GUARD_FRAMES;
}

bool press_too_soon(QuizState& s, QuizWorld& w) {
    // The screen may have changed earlier in this frame (the first press of a
    // double click): then it shows from this frame on.
    note_shown_screen(s, w);
    return press_guard_running(s);
}

// ---- the session

void ensure_session_started(QuizState& s, Effects& fx) {
    if (s.session_active) return;
    fx.push_back({Effect::Kind::StartSession});
    s.session_active = true;
}

void finish_session(QuizState& s, std::string_view status, Effects& fx) {
    if (!s.session_active) return;
    fx.push_back({Effect::Kind::FinishSession, 0, status});
    s.session_active = false;
}

// ---- levels and questions

void layout(QuizState& s, int option_count) {
    OptionLayout l = compute_option_layout(s.rules.screen_width, s.rules.screen_height, option_count,
                                           s.rules.option_columns);
    s.board_rect = l.board_rect;
    s.prompt_rect = l.prompt_rect;
    s.option_rects = std::move(l.option_rects);
}

void prepare_trial(QuizState& s, QuizWorld& w) {
    const Trial* trial = w.levels.get_current_trial();
    layout(s, trial ? static_cast<int>(trial->options.size()) : 0);
    s.keyboard_focus_index = 0;
    s.pending_advance = false;
    s.feedback_waiting = false;
    s.study_phase = trial && !trial->study_text.empty();
    s.screen = Screen::Playing;
}

void advance_study(QuizState& s) { s.study_index += 1; }

void start_level(QuizState& s, QuizWorld& w, int level_index, Effects& fx) {
    ensure_session_started(s, fx);
    w.levels.start_level(level_index);
    s.study_screens = w.levels.study_screens();
    s.study_index = 0;
    prepare_trial(s, w);
}

void start_new_game(QuizState& s, QuizWorld& w, Effects& fx) {
    s.total_score = 0;
    s.total_trials = 0;
    start_level(s, w, 0, fx);
}

void go_next_level(QuizState& s, QuizWorld& w, Effects& fx) {
    w.levels.next_level();
    start_level(s, w, w.levels.current_level_index(), fx);
}

void set_feedback(QuizState& s, QuizWorld& w, std::string_view message_key, Color color) {
    s.feedback_text = w.texts.get_text(message_key);
    s.feedback_color = color;
    s.feedback_timer = feedback_frames(s);
}

void handle_choice(QuizState& s, QuizWorld& w, int option_index, Effects& fx) {
    if (s.screen != Screen::Playing || s.study_phase || level_study_active(s)) return;
    if (option_index < 0 || option_index >= static_cast<int>(s.option_rects.size())) return;
    if (const Trial* trial = w.levels.get_current_trial()) {
        s.feedback_right_index = trial->correct_index;
        s.feedback_proverb = trial->head + " " + trial->answer;
    } else {
        s.feedback_right_index = -1;
        s.feedback_proverb.clear();
    }
    s.feedback_chosen_index = option_index;
    const bool correct = w.levels.check_answer(option_index);
    s.total_trials += 1;
    if (correct) {
        s.total_score += 1;
        fx.push_back({Effect::Kind::CountRight});
        set_feedback(s, w, "correct", COLORS.SUCCESS);
    } else {
        fx.push_back({Effect::Kind::CountWrong});
        set_feedback(s, w, "wrong", COLORS.ERROR);
    }
    fx.push_back({Effect::Kind::SetScore, s.total_score});
    s.pending_advance = true;
    s.screen = Screen::Feedback;
    s.feedback_waiting = s.gentle_learning;
    s.feedback_waited = 0;
}

void advance_after_feedback(QuizState& s, QuizWorld& w, Effects& fx) {
    if (!s.pending_advance) {
        s.screen = Screen::Playing;
        return;
    }
    if (w.levels.next_trial()) {
        prepare_trial(s, w);
        return;
    }
    const LevelInfo info = w.levels.get_level_info();
    s.summary_lines = {score_line(LEVEL_SCORE_LABEL, info.score, info.total_questions)};
    if (w.levels.is_last_level()) {
        s.screen = Screen::GameComplete;
        finish_session(s, "completed", fx);
    } else {
        s.screen = Screen::LevelComplete;
    }
}

void continue_after_feedback(QuizState& s, QuizWorld& w, Effects& fx) {
    if (!answer_waits(s) || s.feedback_waited < GENTLE_NEXT_GUARD) return;
    s.feedback_waiting = false;
    s.feedback_timer = 0;
    advance_after_feedback(s, w, fx);
}

void return_to_menu(QuizState& s, bool keep_guide_place, Effects& fx) {
    // Only a game in play has a session open: the guide and a finished game's
    // summary have none, and their way back writes no row.
    finish_session(s, "stopped", fx);
    s.feedback_timer = 0;
    s.feedback_waiting = false;
    s.feedback_text.clear();
    s.summary_lines.clear();
    s.stop_asking = false;
    if (!keep_guide_place) s.license_scroll_offset = 0;
    s.screen = Screen::Menu;
}

void set_gentle_learning(QuizState& s, bool on, Effects& fx) {
    s.gentle_learning = on;
    fx.push_back({Effect::Kind::SaveGentle, on ? 1 : 0});
}

// ---- "그만하기" and "그만할까요?" on the desktop

bool stop_button_shows(const QuizState& s, QuizWorld& w) {
    return !s.rules.web && in_game(s) && w.geometry().top_bar_button;
}

Rect stop_button_rect(const QuizState& s, QuizWorld& w) {
    if (!stop_button_shows(s, w)) return Rect{};
    return level_study_active(s) ? w.geometry().stop_button_study : w.geometry().stop_button_question;
}

Rect gentle_next_rect(const QuizState& s, int medium_line) { return gentle_next_rect(s.board_rect, medium_line); }

Rect gentle_next_rect(const Rect& board, int medium_line) {
    // At the right end of the question board, in its middle.
    const int width = std::min(280, std::max(120, board.width / 4));
    const int height = std::max(88, medium_line + 24);
    return Rect{board.right() - 28 - width, board.centery() - height / 2, width, height};
}

void open_stop_question(QuizState& s, QuizWorld& w) {
    if (!stop_button_shows(s, w) || s.stop_asking) return;
    s.stop_asking = true;
    s.stop_focus_index = 0;
}

void keep_playing(QuizState& s) { s.stop_asking = false; }

void confirm_stop(QuizState& s, Effects& fx) {
    if (!s.stop_asking) return;
    return_to_menu(s, true, fx);
}

// ---- input

namespace {

// A press while a study shows moves the study on; true when it did.
bool press_goes_to_study(QuizState& s) {
    if (level_study_active(s)) {
        advance_study(s);
        return true;
    }
    if (s.study_phase) {
        s.study_phase = false;
        return true;
    }
    return false;
}

bool is_arrow(QuizKey key) {
    return key == QuizKey::Left || key == QuizKey::Right || key == QuizKey::Up || key == QuizKey::Down;
}

int moved_focus(QuizWorld& w, const std::vector<Rect>& rects, int index, QuizKey key) {
    return w.move_focus ? w.move_focus(rects, index, key) : index;
}

void stop_question_key(QuizState& s, QuizWorld& w, QuizKey key, Effects& fx) {
    if (key == QuizKey::Escape) {
        // As on the page: Escape on the question keeps playing, the safe way.
        keep_playing(s);
    } else if (is_arrow(key)) {
        s.stop_focus_index =
            moved_focus(w, {w.geometry().stop_keep, w.geometry().stop_leave}, s.stop_focus_index, key);
    } else if (key == QuizKey::Space || key == QuizKey::Return) {
        if (press_too_soon(s, w)) return;
        if (s.stop_focus_index == 1) {
            confirm_stop(s, fx);
        } else {
            keep_playing(s);
        }
    }
}

void key_pressed(QuizState& s, QuizWorld& w, QuizKey key, Effects& fx) {
    if (s.stop_asking) {
        stop_question_key(s, w, key, fx);
        return;
    }
    switch (key) {
        case QuizKey::Guide:
            if (s.screen == Screen::Menu) s.screen = Screen::License;
            break;
        case QuizKey::Gentle:
            // The desktop menu's toggle of "천천히 배우기" (the page has its own button).
            if (s.screen == Screen::Menu && !s.rules.web) set_gentle_learning(s, !s.gentle_learning, fx);
            break;
        case QuizKey::Escape:
            if (s.screen == Screen::License || in_game(s)) return_to_menu(s, true, fx);
            break;
        case QuizKey::Left:
        case QuizKey::Right:
        case QuizKey::Up:
        case QuizKey::Down:
            if (s.screen == Screen::Playing && !s.study_phase && !level_study_active(s)) {
                s.keyboard_focus_index = moved_focus(w, s.option_rects, s.keyboard_focus_index, key);
            }
            break;
        case QuizKey::Space:
        case QuizKey::Return:
            if (press_too_soon(s, w)) break;
            if (s.screen == Screen::Menu) {
                start_new_game(s, w, fx);
            } else if (s.screen == Screen::Playing) {
                if (!press_goes_to_study(s)) handle_choice(s, w, s.keyboard_focus_index, fx);
            } else if (s.screen == Screen::LevelComplete) {
                go_next_level(s, w, fx);
            } else if (s.screen == Screen::GameComplete) {
                return_to_menu(s, true, fx);
            } else if (answer_waits(s)) {
                continue_after_feedback(s, w, fx);
            }
            break;
    }
}

void wheel_turned(QuizState& s, long long steps) {
    if (s.screen != Screen::License) return;
    // Wide arithmetic: a wild step count neither overflows nor wraps the offset around.
    const long long offset = s.license_scroll_offset - steps;
    s.license_scroll_offset = static_cast<int>(std::clamp(offset, 0LL, static_cast<long long>(INT_MAX)));
}

bool is_page_setting(PageWord word) { return word == PageWord::GentleOn || word == PageWord::GentleOff; }

void page_word(QuizState& s, QuizWorld& w, const WordMove& move, Effects& fx) {
    const Screen screen = s.screen;
    // A dialog's button word that comes too soon after the dialog showed was meant
    // for the screen before (the second tap of a double tap): it is dropped, and so
    // is an ending's word that comes that soon after its question showed. The page's
    // setting for "천천히 배우기" is no press: the game follows it at once.
    if (!is_page_setting(move.word) && !in_game(s) && press_too_soon(s, w)) return;
    bool taken = false;
    if (move.word == PageWord::Start && screen == Screen::Menu) {
        page_rule(s, w, PageRule::ResetStartFields, fx);
        start_level(s, w, 0, fx);
        taken = true;
    } else if (move.word == PageWord::Next && screen == Screen::LevelComplete) {
        page_rule(s, w, PageRule::AdvanceLevel, fx);
        taken = true;
    } else if (move.word == PageWord::Guide && screen == Screen::Menu) {
        // The page's own "게임 안내" button: what the I key does on the menu.
        s.screen = Screen::License;
        taken = true;
    } else if (move.word == PageWord::Answer && screen == Screen::Playing && move.option >= 0 &&
               move.option < static_cast<int>(s.option_rects.size()) && !press_too_soon(s, w)) {
        // An ending pressed on the page: the same press as a tap in the middle of
        // that option on the canvas, so it counts, rings and times exactly alike.
        const Rect& r = s.option_rects[static_cast<std::size_t>(move.option)];
        pointer_pressed(s, w, Point{r.centerx(), r.centery()}, fx);
        taken = true;
    } else if (is_page_setting(move.word)) {
        // The page keeps the choice; the game only follows it, in any state (a
        // message that shows already keeps its own way).
        set_gentle_learning(s, move.word == PageWord::GentleOn, fx);
    } else if (move.word == PageWord::Continue && answer_waits(s)) {
        continue_after_feedback(s, w, fx);
        taken = true;
    } else if (move.word == PageWord::Stop && in_game(s)) {
        // The page's "그만하기", once the player said so: what Escape does in a
        // running level, every screen afresh.
        page_rule(s, w, PageRule::GoMenu, fx);
        taken = true;
    } else if (move.word == PageWord::Menu && (screen == Screen::LevelComplete || screen == Screen::GameComplete ||
                                               screen == Screen::License)) {
        page_rule(s, w, PageRule::GoMenu, fx);
        taken = true;
    }
    if (taken) fx.push_back({Effect::Kind::WordTaken});
}

}  // namespace

void pointer_pressed(QuizState& s, QuizWorld& w, Point at, Effects& fx) {
    if (press_too_soon(s, w)) return;
    if (s.stop_asking) {
        // Only its two buttons answer the question; a press beside them is a slip.
        if (w.geometry().stop_keep.contains(at)) {
            keep_playing(s);
        } else if (w.geometry().stop_leave.contains(at)) {
            confirm_stop(s, fx);
        }
        return;
    }
    if (stop_button_shows(s, w) && stop_button_rect(s, w).contains(at)) {
        // The answer's message takes no other press, but this one is guarded too: the
        // press that answered may be the first of two.
        const bool message_new =
            s.screen == Screen::Feedback && s.timer_steps - s.screen_shown_at < PRESS_GUARD_FRAMES;
        if (!message_new) open_stop_question(s, w);
        return;
    }
    if (s.screen == Screen::Menu) {
        // The desktop's toggle is on the menu, where a press anywhere else starts.
        if (!s.rules.web && w.geometry().gentle_toggle.contains(at)) {
            set_gentle_learning(s, !s.gentle_learning, fx);
            return;
        }
        start_new_game(s, w, fx);
    } else if (s.screen == Screen::Playing) {
        if (press_goes_to_study(s)) return;
        for (std::size_t i = 0; i < s.option_rects.size(); ++i) {
            if (s.option_rects[i].contains(at)) {
                // The ring stays where the arrow keys left it.
                handle_choice(s, w, static_cast<int>(i), fx);
                break;
            }
        }
    } else if (s.screen == Screen::LevelComplete) {
        go_next_level(s, w, fx);
    } else if (s.screen == Screen::GameComplete || s.screen == Screen::License) {
        return_to_menu(s, true, fx);
    } else if (answer_waits(s) && !s.rules.web && gentle_next_rect(s, w.geometry().medium_line).contains(at)) {
        // In the browser the page shows the "다음" button over the canvas.
        continue_after_feedback(s, w, fx);
    }
}

bool safe_is_last(QuizWorld& w) {
    try {
        return w.levels.is_last_level();
    } catch (...) {
        return false;
    }
}

void page_rule(QuizState& s, QuizWorld& w, PageRule rule, Effects& fx) {
    switch (rule) {
        case PageRule::ResetStartFields:
            s.total_score = 0;
            s.total_trials = 0;
            s.license_scroll_offset = 0;
            s.summary_lines.clear();
            s.feedback_text.clear();
            s.feedback_timer = 0;
            break;
        case PageRule::AdvanceLevel:
            if (safe_is_last(w)) {
                s.screen = Screen::GameComplete;
                finish_session(s, "completed", fx);
            } else {
                go_next_level(s, w, fx);
            }
            break;
        case PageRule::RestartCurrent: start_level(s, w, w.levels.current_level_index(), fx); break;
        case PageRule::GoMenu: return_to_menu(s, false, fx); break;
    }
}

std::optional<int> answer_index(std::string_view word) {
    constexpr std::string_view prefix = ANSWER_ACTION_PREFIX;
    if (word.size() <= prefix.size() || word.size() > prefix.size() + 2 || word.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    const std::string_view digits = word.substr(prefix.size());
    if (digits[0] < '1' || digits[0] > '9') return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number - 1;
}

WordMove word_move(std::string_view word) {
    if (word == START_ACTION) return {PageWord::Start};
    if (word == NEXT_ACTION) return {PageWord::Next};
    if (word == "restart") return {PageWord::Restart};
    if (word == GUIDE_ACTION) return {PageWord::Guide};
    if (word == GENTLE_ON_ACTION) return {PageWord::GentleOn};
    if (word == GENTLE_OFF_ACTION) return {PageWord::GentleOff};
    if (word == CONTINUE_ACTION) return {PageWord::Continue};
    if (word == STOP_ACTION) return {PageWord::Stop};
    if (word == MENU_ACTION) return {PageWord::Menu};
    if (const std::optional<int> option = answer_index(word)) return {PageWord::Answer, *option};
    return {PageWord::Other};
}

void tick(QuizState& s, QuizWorld& w, Effects& fx) {
    // A message that waits for "다음" does not count down, nor one under the
    // question "그만할까요?".
    if (s.stop_asking) {
    } else if (answer_waits(s)) {
        if (s.feedback_waited < GENTLE_NEXT_GUARD) ++s.feedback_waited;
    } else if (s.feedback_timer > 0) {
        s.feedback_timer -= 1;
        if (s.feedback_timer == 0 && s.screen == Screen::Feedback) advance_after_feedback(s, w, fx);
    }
    // A screen that came in this step (by a press, a page's word or the end of the
    // feedback) first shows in this frame's drawing.
    note_shown_screen(s, w);
    ++s.timer_steps;
}

}  // namespace quiz

Effects step(QuizState& s, const Move& move, QuizWorld& world) {
    Effects fx;
    struct Visit {
        QuizState& s;
        QuizWorld& w;
        Effects& fx;
        void operator()(const KeyMove& m) const { quiz::key_pressed(s, w, m.key, fx); }
        void operator()(const PressMove& m) const { quiz::pointer_pressed(s, w, m.at, fx); }
        void operator()(const WheelMove& m) const { quiz::wheel_turned(s, m.steps); }
        void operator()(const TickMove&) const { quiz::tick(s, w, fx); }
        void operator()(const WordMove& m) const { quiz::page_word(s, w, m, fx); }
        void operator()(const RuleMove& m) const { quiz::page_rule(s, w, m.rule, fx); }
        void operator()(const CloseMove&) const {
            quiz::finish_session(s, "stopped", fx);
            fx.push_back({Effect::Kind::Quit});
        }
    };
    std::visit(Visit{s, world, fx}, move);
    return fx;
}

}  // namespace boramsol
