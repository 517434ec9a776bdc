// SPDX-License-Identifier: Apache-2.0
#pragma once
// The quiz itself, without a window: what the game is in (QuizState), the moves that
// change it (a key among the few the game knows, a press at a point, a wheel step, a
// timer step, a word of the browser's page, the window's close) and what a move asks
// of the world outside (Effects: the session's start, counts and end, the setting to
// keep, the end of the program). No SDL, no file, no font and no clock in here: the
// level generator, the texts and the places that depend on the fonts are handed in
// (QuizWorld), and `step` is the one way a move comes in.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/color.h"
#include "common/rect.h"
#include "content/constants.h"
#include "content/language.h"
#include "content/levels.h"

namespace boramsol {

// The screen the game shows; its text (GAME_STATES) only at the edges.
enum class Screen { Menu, Playing, Feedback, LevelComplete, GameComplete, License };

std::string_view screen_name(Screen screen);
// nullopt for a text that names no screen.
std::optional<Screen> screen_named(std::string_view name);

// The keys the game knows; every other key is no move at all.
enum class QuizKey { Space, Return, Escape, Left, Right, Up, Down, Guide, Gentle };

// The words of the browser's page; Other for any word it does not know.
enum class PageWord { Start, Next, Restart, Guide, Answer, GentleOn, GentleOff, Continue, Stop, Menu, Other };

struct KeyMove {
    QuizKey key;
};
struct PressMove {
    Point at;
};
// Steps of the wheel: positive away from the player (the guide goes up).
struct WheelMove {
    long long steps = 0;
};
struct TickMove {};
struct WordMove {
    PageWord word = PageWord::Other;
    int option = -1;  // the ending an Answer names, from 0
};
struct CloseMove {};
// One of the page's own ways, as its words do them but without their checks of the
// screen and the press guard: the totals and texts a start clears, the next level
// (or the game's end after the last), the current level again, the menu afresh.
enum class PageRule { ResetStartFields, AdvanceLevel, RestartCurrent, GoMenu };
struct RuleMove {
    PageRule rule;
};
using Move = std::variant<KeyMove, PressMove, WheelMove, TickMove, WordMove, CloseMove, RuleMove>;

// What a move asks of the world, in the order it asks.
struct Effect {
    enum class Kind { StartSession, CountRight, CountWrong, SetScore, FinishSession, SaveGentle, Quit, WordTaken };
    Kind kind;
    int value = 0;                // SetScore: the score; SaveGentle: 1 for on
    std::string_view status = {};  // FinishSession: "completed" or "stopped"
    friend bool operator==(const Effect&, const Effect&) = default;
};
using Effects = std::vector<Effect>;

// The rules the game runs under, fixed when it opens.
struct QuizRules {
    bool web = false;  // the browser's rules: the page shows the menus, the dialogs and the texts
    int screen_width = 1440;
    int screen_height = 900;
    int option_columns = 2;
};

// The places that the fonts decide, as the front end measures them.
struct QuizGeometry {
    Rect gentle_toggle;       // the desktop menu's "천천히 배우기"
    int medium_line = 0;      // a line of the medium type, for the "다음" button's height
    bool top_bar_button = false;  // the top bar has a "그만하기" at all
    Rect stop_button_study;   // its place over a study screen (one row of side lines)
    Rect stop_button_question;  // and over a question (two rows)
    Rect stop_keep;           // "계속하기" on "그만할까요?"
    Rect stop_leave;          // "그만하기" on it
};

// Arrow focus among rectangles (the front end's rule: nearest along the arrow).
using FocusMover = std::function<int(const std::vector<Rect>&, int, QuizKey)>;

// What the core is handed for a move: the level generator, the texts, the fonts'
// places (measured only when a move needs them) and the arrow rule.
struct QuizWorld {
    QuizWorld(LevelGenerator& level_generator, const LanguageManager& catalogue,
              std::function<QuizGeometry()> measure_places = {}, FocusMover focus_rule = {})
        : levels(level_generator), texts(catalogue), measure(std::move(measure_places)),
          move_focus(std::move(focus_rule)) {}

    LevelGenerator& levels;
    const LanguageManager& texts;
    std::function<QuizGeometry()> measure;
    FocusMover move_focus;

    const QuizGeometry& geometry() {
        if (!measured_) measured_ = measure ? measure() : QuizGeometry{};
        return *measured_;
    }

private:
    std::optional<QuizGeometry> measured_;
};

// The screen as presses see it, for the press guard.
struct ShownScreen {
    Screen screen = Screen::Menu;
    int level = 0;
    int question = 0;
    int study_index = 0;
    bool study_phase = false;
    bool stop_asking = false;
    friend bool operator==(const ShownScreen&, const ShownScreen&) = default;
};

struct QuizState {
    QuizRules rules;
    Screen screen = Screen::Menu;
    int feedback_timer = 0;
    std::string feedback_text;
    Color feedback_color = COLORS.SUCCESS;
    std::vector<Rect> option_rects;
    Rect board_rect;
    Rect prompt_rect;
    int keyboard_focus_index = 0;
    std::vector<std::string> summary_lines;
    int license_scroll_offset = 0;
    int total_score = 0;
    int total_trials = 0;
    bool pending_advance = false;
    bool study_phase = false;
    std::vector<StudyScreen> study_screens;
    int study_index = 0;
    bool session_active = false;
    // "천천히 배우기": the player's choice, and what the latest answer was about.
    bool gentle_learning = false;
    bool feedback_waiting = false;
    int feedback_chosen_index = -1;
    int feedback_right_index = -1;
    std::string feedback_proverb;
    int feedback_waited = 0;  // timer steps a waiting message has shown, up to the guard
    // The desktop's "그만할까요?" and which of its buttons has the focus (1: "그만하기").
    bool stop_asking = false;
    int stop_focus_index = 0;
    // The press guard, counted in timer steps.
    long long timer_steps = 0;
    ShownScreen shown_screen;
    long long screen_shown_at = 0;
    bool menu_after_press = false;     // the menu came from a summary's press
    bool after_stop_question = false;  // the screen came from a press on "그만할까요?"
};

// Frames "다음" on a waiting message ignores presses for.
inline constexpr int GENTLE_NEXT_GUARD = PRESS_GUARD_FRAMES;

// The one way a move comes in.
Effects step(QuizState& s, const Move& move, QuizWorld& world);

// ---- The rules step uses, each also callable alone (the game's older names call them).
namespace quiz {

// A score as the level's summary and the game's end show it: "<label>N / M".
std::string score_line(std::string_view label, int score, int total);
bool in_game(const QuizState& s);  // a question or its answer's message shows
bool level_study_active(const QuizState& s);
int feedback_frames(const QuizState& s);
bool answer_waits(const QuizState& s);
bool press_guard_running(const QuizState& s);
// Whether the desktop's top bar shows "그만하기", and where.
bool stop_button_shows(const QuizState& s, QuizWorld& w);
Rect stop_button_rect(const QuizState& s, QuizWorld& w);
Rect gentle_next_rect(const QuizState& s, int medium_line);
// The same button at the right end of a question board.
Rect gentle_next_rect(const Rect& board, int medium_line);

void note_shown_screen(QuizState& s, QuizWorld& w);
bool press_too_soon(QuizState& s, QuizWorld& w);
void pointer_pressed(QuizState& s, QuizWorld& w, Point at, Effects& fx);
void handle_choice(QuizState& s, QuizWorld& w, int option_index, Effects& fx);
void set_feedback(QuizState& s, QuizWorld& w, std::string_view message_key, Color color);
void advance_after_feedback(QuizState& s, QuizWorld& w, Effects& fx);
void continue_after_feedback(QuizState& s, QuizWorld& w, Effects& fx);
void start_new_game(QuizState& s, QuizWorld& w, Effects& fx);
void go_next_level(QuizState& s, QuizWorld& w, Effects& fx);
void start_level(QuizState& s, QuizWorld& w, int level_index, Effects& fx);
void prepare_trial(QuizState& s, QuizWorld& w);
void advance_study(QuizState& s);  // the next of the level's study screens
void layout(QuizState& s, int option_count);
void ensure_session_started(QuizState& s, Effects& fx);
void finish_session(QuizState& s, std::string_view status, Effects& fx);
void return_to_menu(QuizState& s, bool keep_guide_place, Effects& fx);
void set_gentle_learning(QuizState& s, bool on, Effects& fx);
void open_stop_question(QuizState& s, QuizWorld& w);
void keep_playing(QuizState& s);
void confirm_stop(QuizState& s, Effects& fx);
void tick(QuizState& s, QuizWorld& w, Effects& fx);
void page_rule(QuizState& s, QuizWorld& w, PageRule rule, Effects& fx);
// Whether the level is the last, false when the generator cannot say.
bool safe_is_last(QuizWorld& w);
// The option an "answer N" word names (N from 1) as an index from 0; nullopt for
// any other word.
std::optional<int> answer_index(std::string_view word);
// The page's word as a move (START_ACTION, ANSWER_ACTION_PREFIX N, ...).
WordMove word_move(std::string_view word);

}  // namespace quiz

// The screen field of the game as its text: reads and writes the state's screen.
class ScreenField {
public:
    explicit ScreenField(Screen& screen) : screen_(screen) {}
    ScreenField(const ScreenField&) = delete;
    operator std::string_view() const { return screen_name(screen_); }
    // A text that names no screen leaves the screen as it is.
    ScreenField& operator=(std::string_view name);
    ScreenField& operator=(const ScreenField& other) {
        screen_ = other.screen_;
        return *this;
    }
    Screen get() const { return screen_; }
    friend bool operator==(const ScreenField& a, std::string_view b) { return std::string_view(a) == b; }
    friend std::ostream& operator<<(std::ostream& out, const ScreenField& f) { return out << std::string_view(f); }

private:
    Screen& screen_;
};

}  // namespace boramsol
