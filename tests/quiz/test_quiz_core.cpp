// SPDX-License-Identifier: Apache-2.0
// The quiz without a window: its states, the press guard, the page's words, the
// gentle way, the stop question, the wheel and the views, each move through step
// on a small level generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "quiz/quiz_core.h"
#include "quiz/quiz_view.h"
#include "presentation/keyboard_nav.h"

using namespace boramsol;

namespace {

// Levels of `per_level` questions, each with four endings of which the second is
// right; the level with index `last` is the last.
class TableLevels final : public LevelGenerator {
public:
    // With one question per level the first answer already ends the level, which is why reach()
    // needs a single answer to get past the feedback.
    int per_level = 1;
    // Compared when is_last_level() is called, so a test may lower it in the middle of a game and
    // turn the level being played into the last one.
    int last = TOTAL_LEVELS - 1;
    std::vector<StudyScreen> studies;
    std::vector<int> started;  // the level indices asked for

    // Clears the question count and the level's score but keeps the list of started indices, so a
    // test can check which levels were begun and in what order. The trial is the same for every
    // index.
    void start_level(int index) override {
        started.push_back(index);
        level_ = index;
        question_ = 0;
        score_ = 0;
        trial_ = Trial::make("가는 말이 고와야", "오는 말이 곱다", {"하나", "오는 말이 곱다", "셋", "넷"});
    }
    // Null until the first start_level(), the state of a quiz still on its opening menu.
    const Trial* get_current_trial() const override { return started.empty() ? nullptr : &trial_; }
    // Scoring happens inside the check, so a second call for the same question would count a right
    // answer twice.
    bool check_answer(int index) override {
        const bool right = index == trial_.correct_index;
        score_ += right ? 1 : 0;
        return right;
    }
    // Counts first and compares after: with per_level 1 the count goes from 0 to 1, and 1 < 1 is
    // false, so the level is over. The raised count stays until start_level() resets it.
    bool next_trial() override { return ++question_ < per_level; }
    bool is_last_level() const override { return level_ >= last; }
    // Moves the index alone; question count, score and trial stay those of the old level until
    // start_level() is called.
    void next_level() override { ++level_; }
    // Level and question are kept from 0 and reported from 1, so a fresh level 0 reads "단계 1" and
    // "문항 1 / 1" in the top bar.
    LevelInfo get_level_info() const override { return {level_ + 1, question_ + 1, per_level, score_}; }
    int current_level_index() const override { return level_; }
    std::vector<StudyScreen> study_screens() const override { return studies; }

private:
    int level_ = 0;
    int question_ = 0;
    int score_ = 0;
    Trial trial_;
};

// Fixed places stand in for a real layout, so a test can press the centre of a button without any
// font or window. The two stop buttons differ in height, so their centres differ too.
const QuizGeometry DESKTOP_PLACES{
    Rect{1000, 24, 400, 88},  // the gentle toggle
    50,                       // a medium line
    true,                     // the top bar has "그만하기"
    Rect{1200, 20, 200, 70},  // over a study
    Rect{1200, 20, 200, 90},  // over a question
    Rect{300, 500, 400, 96},  // "계속하기"
    Rect{740, 500, 400, 96},  // "그만하기"
};
// Also outside all the rectangles above, so on the menu it tests a press that starts the game and
// not one on the gentle toggle.
const Point OFF_OPTIONS{5, 5};

// The arrow rule is written for SDL's keys.
SDL_Keycode arrow(QuizKey key) {
    switch (key) {
        case QuizKey::Left: return SDLK_LEFT;
        case QuizKey::Right: return SDLK_RIGHT;
        case QuizKey::Up: return SDLK_UP;
        case QuizKey::Down: return SDLK_DOWN;
        // Keys that are no arrows still need a keycode to pass on, and this one names no key.
        default: return SDLK_UNKNOWN;
    }
}

// Counts by kind alone and ignores an effect's number and text; tests that care about those or
// about the order compare whole Effects lists.
std::size_t count(const Effects& fx, Effect::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(fx.begin(), fx.end(), [kind](const Effect& e) { return e.kind == kind; }));
}

// A quiz on a 1440 x 900 picture with the game's one column of endings.
struct Quiz {
    // The levels and the state are open members, so a test can change a rule or plant a value
    // between two moves.
    TableLevels levels;
    LanguageManager texts;
    QuizState s;

    // Only the rules tell browser from desktop here; the picture size and the single column are
    // the same for both.
    explicit Quiz(bool web = false) { s.rules = QuizRules{web, 1440, 900, 1}; }

    Effects move(const Move& m) {
        // The world is built anew for each move, so all that lasts from one move to the next lives
        // in the state and the level generator. It hands out the desktop places for a browser quiz
        // too, which lets tests press where a desktop button would be and see that the browser
        // rules pass it over.
        QuizWorld world(levels, texts, [] { return DESKTOP_PLACES; },
                        [](const std::vector<Rect>& rects, int index, QuizKey key) {
                            return move_rect_focus(rects, index, arrow(key));
                        });
        return step(s, m, world);
    }
    Effects key(QuizKey k) { return move(KeyMove{k}); }
    Effects press(Point p) { return move(PressMove{p}); }
    // Takes the same road as the page: the text becomes a move through word_move() and then goes
    // through step like a key or a press.
    Effects word(std::string_view w) { return move(quiz::word_move(w)); }
    void ticks(int n) {
        // The effects of these steps are dropped. A test that needs what a timer step caused, such
        // as the end of a session, has to loop over move() itself.
        for (int i = 0; i < n; ++i) move(TickMove{});
    }
    // The frames a player takes to read the new screen.
    void read() { ticks(PRESS_GUARD_FRAMES); }
    // The rectangles belong to the state, so a question must be on the screen first; at() throws
    // for an ending that has not been laid out.
    Point option(int i) const { return s.option_rects.at(static_cast<std::size_t>(i)).center(); }

    // Ways into each screen from the menu, the screen then read.
    void reach(Screen screen) {
        // No steps are needed here, since a new quiz takes a press on its menu at once.
        if (screen == Screen::Menu) return;
        if (screen == Screen::License) {
            key(QuizKey::Guide);
            read();
            return;
        }
        // Must be set before the level's end is reached, because that is where the way parts into
        // a level summary or the game's end.
        if (screen == Screen::GameComplete) levels.last = 0;
        key(QuizKey::Space);
        // Without these steps the press guard would drop the answering Space below and the quiz
        // would stay on the question.
        read();
        if (screen == Screen::Playing) return;
        key(QuizKey::Space);  // the first ending, a wrong one
        // Returns without reading, so no timer step has passed since the answer: the countdown is
        // still full and the guard still runs. Tests of the message rely on both.
        if (screen == Screen::Feedback) return;
        // Works only with the gentle way off. A message that waits does not count down, so these
        // steps would leave the quiz in Feedback.
        ticks(quiz::feedback_frames(s));
        read();
    }
};

constexpr Screen M = Screen::Menu, L = Screen::License, P = Screen::Playing, F = Screen::Feedback,
                 LC = Screen::LevelComplete, GC = Screen::GameComplete;

}  // namespace

TEST(QuizStates, EveryTransitionOfTheTable) {
    struct Row {
        Screen from;
        std::string name;
        // A function of the quiz and not a plain move, because a press on an option needs the
        // rectangles that exist only once the question is showing.
        std::function<Move(const Quiz&)> move;
        Screen to;
        std::size_t rows;  // sessions the move finishes
    };
    // Wraps a fixed move for the rows that need nothing from the quiz; the move is captured by
    // value and so outlives this call.
    auto just = [](Move m) { return [m](const Quiz&) { return m; }; };
    const Move space = KeyMove{QuizKey::Space}, enter = KeyMove{QuizKey::Return}, esc = KeyMove{QuizKey::Escape},
               guide = KeyMove{QuizKey::Guide}, down = KeyMove{QuizKey::Down}, wheel = WheelMove{-2},
               off = PressMove{OFF_OPTIONS};
    // Escape finishes a session from a question or a message, but not from the guide or the menu,
    // where none is running. In Feedback a Space or a press changes nothing, because the message
    // leaves by its countdown when the gentle way is off.
    const std::vector<Row> table = {
        {M, "I", just(guide), L, 0},
        {M, "Space", just(space), P, 0},
        {M, "Return", just(enter), P, 0},
        {M, "press anywhere", just(off), P, 0},
        {M, "Escape", just(esc), M, 0},
        {M, "arrow", just(down), M, 0},
        {M, "wheel", just(wheel), M, 0},
        {L, "Escape", just(esc), M, 0},
        {L, "press anywhere", just(off), M, 0},
        {L, "wheel", just(wheel), L, 0},
        {L, "I", just(guide), L, 0},
        {L, "Space", just(space), L, 0},
        {L, "Return", just(enter), L, 0},
        {L, "arrow", just(down), L, 0},
        {P, "arrow", just(down), P, 0},
        {P, "Space", just(space), F, 0},
        {P, "Return", just(enter), F, 0},
        {P, "press on an option", [](const Quiz& q) { return Move{PressMove{q.option(2)}}; }, F, 0},
        {P, "press on no option", just(off), P, 0},
        {P, "Escape", just(esc), M, 1},
        {P, "I", just(guide), P, 0},
        {P, "wheel", just(wheel), P, 0},
        {F, "Escape", just(esc), M, 1},
        {F, "I", just(guide), F, 0},
        {F, "arrow", just(down), F, 0},
        {F, "Space", just(space), F, 0},
        {F, "Return", just(enter), F, 0},
        {F, "press on an option", [](const Quiz& q) { return Move{PressMove{q.option(0)}}; }, F, 0},
        {F, "wheel", just(wheel), F, 0},
        {LC, "Space", just(space), P, 0},
        {LC, "Return", just(enter), P, 0},
        {LC, "press anywhere", just(off), P, 0},
        {LC, "Escape", just(esc), LC, 0},
        {LC, "I", just(guide), LC, 0},
        {LC, "arrow", just(down), LC, 0},
        {LC, "wheel", just(wheel), LC, 0},
        {GC, "Space", just(space), M, 0},
        {GC, "Return", just(enter), M, 0},
        {GC, "press anywhere", just(off), M, 0},
        {GC, "Escape", just(esc), GC, 0},
        {GC, "I", just(guide), GC, 0},
        {GC, "arrow", just(down), GC, 0},
        {GC, "wheel", just(wheel), GC, 0},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(std::string(screen_name(t.from)) + " + " + t.name);
        // A fresh quiz for each row, so no focus, score or lowered last level leaks into the next
        // one.
        Quiz q;
        q.reach(t.from);
        ASSERT_EQ(q.s.screen, t.from);
        const int trials_before = q.s.total_trials;
        const int focus_before = q.s.keyboard_focus_index;
        const Effects fx = q.move(t.move(q));
        EXPECT_EQ(q.s.screen, t.to);
        EXPECT_EQ(count(fx, Effect::Kind::FinishSession), t.rows);
        // Only an answer in the playing state counts a trial; only an arrow there
        // moves the focus (a press on an option leaves it where it was).
        const bool answers = t.from == P && t.to == F;
        EXPECT_EQ(q.s.total_trials, trials_before + (answers ? 1 : 0));
        // The sum is checked because either kind may come, depending on the ending: Space takes
        // the first and option(2) the third, both wrong. An answer must give exactly one of the
        // two.
        EXPECT_EQ(count(fx, Effect::Kind::CountRight) + count(fx, Effect::Kind::CountWrong), answers ? 1u : 0u);
        if (t.from == P && t.name == "arrow") {
            // One Down from the first ending, index 0, lands on the second.
            EXPECT_EQ(q.s.keyboard_focus_index, 1);
        } else if (t.from == P || t.from == F) {
            EXPECT_EQ(q.s.keyboard_focus_index, focus_before);
        }
    }
}

TEST(QuizStates, ASessionStartsOnceAndEndsOnceWithItsCountsInOrder) {
    Quiz q;
    // Whole lists are compared, so this also proves that starting a game causes no other effect.
    EXPECT_EQ(q.key(QuizKey::Space), (Effects{{Effect::Kind::StartSession}}));
    q.read();
    q.key(QuizKey::Down);  // the right ending
    EXPECT_EQ(q.key(QuizKey::Space), (Effects{{Effect::Kind::CountRight}, {Effect::Kind::SetScore, 1}}));
    q.ticks(quiz::feedback_frames(q.s));
    ASSERT_EQ(q.s.screen, LC);
    q.read();
    EXPECT_TRUE(q.key(QuizKey::Space).empty()) << "the next level is the same session";
    // Index 0 came from the menu and index 1 from leaving the summary; a level started twice would
    // show here as a repeated index.
    EXPECT_EQ(q.levels.started, (std::vector<int>{0, 1}));
    q.read();
    // The generator's own score went back to 0 with the new level, yet the effect still carries 1:
    // the session's score is the total over its levels.
    EXPECT_EQ(q.key(QuizKey::Space), (Effects{{Effect::Kind::CountWrong}, {Effect::Kind::SetScore, 1}}));
    // The session has to be finished before Quit, and the comparison of lists holds that order.
    EXPECT_EQ(q.move(CloseMove{}), (Effects{{Effect::Kind::FinishSession, 0, "stopped"}, {Effect::Kind::Quit}}));
    EXPECT_FALSE(q.s.session_active);
    EXPECT_EQ(q.move(CloseMove{}), (Effects{{Effect::Kind::Quit}})) << "no second row";

    Quiz last;
    last.reach(P);
    // Lowered after the level has started: level 0 now passes 0 >= 0 and its end becomes the
    // game's end.
    last.levels.last = 0;
    last.key(QuizKey::Space);
    Effects fx;
    for (int i = 0; i < quiz::feedback_frames(last.s); ++i) {
        const Effects step_fx = last.move(TickMove{});
        // Collected over all the steps, so the check below shows that the session ends once in the
        // whole countdown and not merely in its last step.
        fx.insert(fx.end(), step_fx.begin(), step_fx.end());
    }
    EXPECT_EQ(last.s.screen, GC);
    EXPECT_EQ(fx, (Effects{{Effect::Kind::FinishSession, 0, "completed"}}));
    EXPECT_EQ(last.s.summary_lines, (std::vector<std::string>{std::string(LEVEL_SCORE_LABEL) + "0 / 1"}));
}

TEST(QuizStates, TheAnswersMessageCountsDownInTimerStepsTheBrowsersShorter) {
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "browser" : "desktop");
        Quiz q(web);
        q.reach(F);
        // The browser's message is capped at FPS steps and never lasts longer than the desktop's.
        EXPECT_EQ(q.s.feedback_timer, web ? std::min(FEEDBACK_DURATION, FPS) : FEEDBACK_DURATION);
        // One step short of the end the message must still stand; the next step takes the timer to
        // 0 and changes the screen.
        q.ticks(q.s.feedback_timer - 1);
        EXPECT_EQ(q.s.screen, F);
        q.ticks(1);
        EXPECT_EQ(q.s.screen, LC);
        EXPECT_EQ(q.s.feedback_timer, 0);
    }
}

TEST(QuizPressGuard, APressCountsOnlyOnceTheNewScreenHasShownForTheGuard) {
    // Each way in ends with the timer step of the frame in which the screen first
    // shows; the guard then runs for PRESS_GUARD_FRAMES steps counted from it.
    struct Row {
        std::string name;
        std::function<void(Quiz&)> arrive;
        Move press;
        Screen shown;
        Screen after_press;
    };
    auto to_level_end = [](Quiz& q) {
        q.reach(P);
        q.key(QuizKey::Space);
        q.ticks(quiz::feedback_frames(q.s));  // the summary comes with the last step
    };
    // Each row pairs a way in with a press that would act on that screen once the guard is over.
    // The point (720, 500) has to lie on an ending, or the press would do nothing even in time.
    const std::vector<Row> table = {
        {"the first question", [](Quiz& q) { q.key(QuizKey::Space); q.ticks(1); }, KeyMove{QuizKey::Space}, P, F},
        {"a level's summary", to_level_end, PressMove{OFF_OPTIONS}, LC, P},
        {"the next question",
         [&](Quiz& q) {
             to_level_end(q);
             q.read();
             q.key(QuizKey::Return);
             q.ticks(1);
         },
         PressMove{Point{720, 500}}, P, F},
        {"the guide", [](Quiz& q) { q.key(QuizKey::Guide); q.ticks(1); }, PressMove{OFF_OPTIONS}, L, M},
        {"the menu after the game's end",
         [](Quiz& q) {
             // reach() has already read the end screen, so this Space counts and opens the menu by
             // a press. That way in starts the guard, unlike Escape further down.
             q.reach(GC);
             q.key(QuizKey::Space);
             q.ticks(1);
         },
         KeyMove{QuizKey::Space}, M, P},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(t.name);
        Quiz early;
        t.arrive(early);
        ASSERT_EQ(early.s.screen, t.shown);
        // The way in has already used one step, so this makes PRESS_GUARD_FRAMES - 1 in all, the
        // last moment at which a press is still dropped.
        early.ticks(PRESS_GUARD_FRAMES - 2);
        EXPECT_TRUE(quiz::press_guard_running(early.s));
        early.move(t.press);
        EXPECT_EQ(early.s.screen, t.shown) << "a press one step too soon";

        Quiz in_time;
        t.arrive(in_time);
        // With the step of the way in this makes PRESS_GUARD_FRAMES in all. A second quiz is used
        // so that the dropped press above cannot influence the result.
        in_time.ticks(PRESS_GUARD_FRAMES - 1);
        EXPECT_FALSE(quiz::press_guard_running(in_time.s));
        in_time.move(t.press);
        EXPECT_EQ(in_time.s.screen, t.after_press);
    }

    // Escape is no press, and the menu reached by it takes a press at once.
    Quiz q;
    q.reach(P);
    q.key(QuizKey::Space);
    q.key(QuizKey::Escape);
    EXPECT_EQ(q.s.screen, M);
    q.key(QuizKey::Space);
    EXPECT_EQ(q.s.screen, P);
}

TEST(QuizPageWords, EachWordCountsOnItsScreensAndIsTakenOnlyThere) {
    struct Row {
        Screen from;
        std::string word;
        Screen to;
        bool taken;
    };
    // Answers count from 1: with four endings "answer 4" is taken while "answer 0" and "answer 5"
    // are not, and "answer 01" is refused although its number would fit. The gentle word counts as
    // not taken, since it changes the setting without a WordTaken effect.
    const std::vector<Row> table = {
        {M, "start", P, true},       {M, "guide", L, true},        {M, "next", M, false},
        {M, "menu", M, false},       {M, "stop", M, false},        {M, "answer 1", M, false},
        {M, "bogus", M, false},      {M, "", M, false},            {M, std::string(GENTLE_ON_ACTION), M, false},
        {L, "menu", M, true},        {L, "start", L, false},       {L, "guide", L, false},
        {P, "answer 2", F, true},    {P, "answer 4", F, true},     {P, "answer 5", P, false},
        {P, "answer 0", P, false},   {P, "answer 01", P, false},   {P, "answer x", P, false},
        {P, "stop", M, true},        {P, "menu", P, false},        {P, "continue", P, false},
        {F, "stop", M, true},        {F, "answer 1", F, false},    {F, "continue", F, false},
        {LC, "next", P, true},       {LC, "menu", M, true},        {LC, "start", LC, false},
        {LC, "restart", LC, false},  {GC, "menu", M, true},        {GC, "next", GC, false},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(std::string(screen_name(t.from)) + " + \"" + t.word + "\"");
        Quiz q(true);
        q.reach(t.from);
        const int trials = q.s.total_trials;
        const Effects fx = q.word(t.word);
        EXPECT_EQ(q.s.screen, t.to);
        EXPECT_EQ(count(fx, Effect::Kind::WordTaken), t.taken ? 1u : 0u);
        // rfind with position 0 is a test for the prefix: it can match only at the start of the
        // word.
        if (t.word.rfind("answer ", 0) == 0) {
            EXPECT_EQ(q.s.total_trials, trials + (t.taken ? 1 : 0));
            EXPECT_EQ(q.s.keyboard_focus_index, 0) << "an ending pressed on the page leaves the ring";
        }
    }
}

TEST(QuizPageWords, TheGuardDropsADialogsWordButNotTheSettingAndTheLastNextEndsTheGame) {
    Quiz q(true);
    q.reach(P);
    q.key(QuizKey::Space);
    q.ticks(quiz::feedback_frames(q.s));
    ASSERT_EQ(q.s.screen, LC);
    // An empty list means that a dropped word gives no WordTaken either.
    EXPECT_TRUE(q.word("next").empty()) << "the second tap of the answer's double tap";
    EXPECT_EQ(q.s.screen, LC);
    EXPECT_EQ(q.word(GENTLE_ON_ACTION), (Effects{{Effect::Kind::SaveGentle, 1}}));
    EXPECT_TRUE(q.s.gentle_learning);
    q.read();
    // The summary of level 0 is already open, so the choice between next level and game's end is
    // made when "next" arrives and not when the summary appears.
    q.levels.last = 0;
    EXPECT_EQ(q.word("next"), (Effects{{Effect::Kind::FinishSession, 0, "completed"}, {Effect::Kind::WordTaken}}));
    EXPECT_EQ(q.s.screen, GC);

    // "start" begins afresh: the totals, the guide's place, the texts of a game before.
    Quiz again(true);
    // Planted leftovers of an earlier game; they would show in the new one if "start" did not
    // clear them.
    again.s.license_scroll_offset = 7;
    again.s.total_score = 3;
    again.s.total_trials = 4;
    again.s.feedback_text = "맞았습니다.";
    again.word("start");
    EXPECT_EQ(again.s.license_scroll_offset, 0);
    EXPECT_EQ(again.s.total_score + again.s.total_trials, 0);
    EXPECT_TRUE(again.s.feedback_text.empty());
}

TEST(QuizGentle, AWaitingMessageTakesNextOnlyAfterItsGuardAndDoesNotCountDown) {
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "browser" : "desktop");
        Quiz q(web);
        // Set before the answer, so that the message is a waiting one from its first step.
        q.s.gentle_learning = true;
        q.reach(F);
        ASSERT_TRUE(quiz::answer_waits(q.s));
        const int timer = q.s.feedback_timer;
        q.ticks(300);
        EXPECT_EQ(q.s.feedback_timer, timer);
        // The waited count stops at the guard's length, so a player may leave the message open for
        // as long as they like without the number growing.
        EXPECT_EQ(q.s.feedback_waited, GENTLE_NEXT_GUARD);

        Quiz soon(web);
        soon.s.gentle_learning = true;
        soon.reach(F);
        // reach() leaves the message unread, so the count starts from 0 here and the single step
        // further down is the one that completes the guard.
        soon.ticks(GENTLE_NEXT_GUARD - 1);
        const Move next = web ? Move{quiz::word_move("continue")} : Move{KeyMove{QuizKey::Space}};
        soon.move(next);
        EXPECT_EQ(soon.s.screen, F);
        soon.ticks(1);
        soon.move(next);
        EXPECT_EQ(soon.s.screen, LC);
    }
    // The desktop's "다음" button is on the board; a press beside it does nothing.
    Quiz q;
    q.s.gentle_learning = true;
    q.reach(F);
    // These steps must outlast the message's guard, or the press on the button below would be
    // dropped as well.
    q.read();
    q.press(OFF_OPTIONS);
    EXPECT_EQ(q.s.screen, F);
    // The button's place is worked out from the state and the same line height the world gives to
    // step, so test and quiz mean the same rectangle.
    q.press(quiz::gentle_next_rect(q.s, DESKTOP_PLACES.medium_line).center());
    EXPECT_EQ(q.s.screen, LC);
}

TEST(QuizGentle, TheDesktopMenuTogglesAndKeepsTheSettingTheBrowsersKeyDoesNothing) {
    Quiz desktop;
    EXPECT_EQ(desktop.key(QuizKey::Gentle), (Effects{{Effect::Kind::SaveGentle, 1}}));
    // The key turned the setting on, so the press turns it off again and saves 0: both ways act on
    // one value.
    EXPECT_EQ(desktop.press(DESKTOP_PLACES.gentle_toggle.center()), (Effects{{Effect::Kind::SaveGentle, 0}}));
    EXPECT_EQ(desktop.s.screen, M) << "the toggle's press does not start";
    desktop.reach(P);
    // On the desktop the key belongs to the menu; during a question it neither changes nor saves
    // the setting.
    EXPECT_TRUE(desktop.key(QuizKey::Gentle).empty());

    Quiz browser(true);
    EXPECT_TRUE(browser.key(QuizKey::Gentle).empty());
    browser.press(DESKTOP_PLACES.gentle_toggle.center());
    EXPECT_EQ(browser.s.screen, P) << "the page has its own toggle; the press starts";
}

TEST(QuizStopQuestion, TheTopBarsButtonAsksFirstAndTheMessageWaitsMeanwhile) {
    // The centre of the question's own button, (1300, 65), not that of the button over a study.
    const Point button = DESKTOP_PLACES.stop_button_question.center();
    Quiz q;
    q.reach(F);
    q.press(button);
    EXPECT_FALSE(q.s.stop_asking) << "the press that answered may be the first of two";
    // Long enough for the guard but shorter than the message's countdown, which must still be
    // running for the timer check to mean something.
    q.ticks(PRESS_GUARD_FRAMES);
    const int timer = q.s.feedback_timer;
    q.press(button);
    ASSERT_TRUE(q.s.stop_asking);
    q.ticks(100);
    EXPECT_EQ(q.s.feedback_timer, timer);
    // While the question is open Escape closes it; without the question the same key would leave
    // for the menu and finish the session.
    q.key(QuizKey::Escape);
    EXPECT_FALSE(q.s.stop_asking) << "Escape keeps playing";
    EXPECT_EQ(q.s.screen, F);

    Quiz leave;
    leave.reach(P);
    leave.press(button);
    // The stop question has just appeared, so it is read first; the press beside its buttons is
    // then ignored for its place and not for its timing.
    leave.read();
    leave.press(OFF_OPTIONS);
    EXPECT_TRUE(leave.s.stop_asking) << "a press beside the buttons is a slip";
    leave.key(QuizKey::Right);
    // The focus starts on "계속하기", index 0, so a hasty Return keeps playing and leaving takes a
    // deliberate move to index 1.
    EXPECT_EQ(leave.s.stop_focus_index, 1);
    EXPECT_EQ(leave.key(QuizKey::Return), (Effects{{Effect::Kind::FinishSession, 0, "stopped"}}));
    EXPECT_EQ(leave.s.screen, M);

    Quiz browser(true);
    browser.reach(P);
    browser.press(button);
    EXPECT_FALSE(browser.s.stop_asking) << "the page shows its own";
}

TEST(QuizWheel, TheGuidesOffsetStopsAtItsEndsForWildSteps) {
    struct Row {
        int offset;
        // Wider than int because one row needs the negative of INT_MIN, 2147483648, which an int
        // cannot hold.
        long long steps;
        int expected;
    };
    // The new offset is offset minus steps, held between 0 and INT_MAX: 5 by 2 gives 3, 1 by 5
    // would be -4 and gives 0, and 0 by INT_MIN would be one more than INT_MAX and stops there.
    const std::vector<Row> table = {
        {0, -2, 2}, {5, 2, 3}, {1, 5, 0}, {0, INT_MIN, INT_MAX}, {3, INT_MAX, 0}, {INT_MAX, -1, INT_MAX},
        {10, -static_cast<long long>(INT_MIN), 0},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(std::to_string(t.offset) + " by " + std::to_string(t.steps));
        Quiz q;
        q.reach(L);
        q.s.license_scroll_offset = t.offset;
        q.move(WheelMove{t.steps});
        EXPECT_EQ(q.s.license_scroll_offset, t.expected);
    }
}

TEST(QuizView, OnlyWhatTheScreenShowsMakesTwoViewsDiffer) {
    struct Row {
        Screen screen;
        std::string change;
        std::function<void(QuizState&)> apply;
        bool differs;
    };
    // The same change can matter on one screen and not on another: the guide's place counts in the
    // guide but not on the menu. The countdown runs behind a message without being shown, so a
    // step of it must leave the view equal.
    const std::vector<Row> table = {
        {M, "the score", [](QuizState& s) { s.total_score = 9; }, false},
        {M, "the gentle way", [](QuizState& s) { s.gentle_learning = !s.gentle_learning; }, true},
        {M, "the guide's place", [](QuizState& s) { s.license_scroll_offset = 4; }, false},
        {L, "the guide's place", [](QuizState& s) { s.license_scroll_offset = 4; }, true},
        {L, "a message", [](QuizState& s) { s.feedback_text = "x"; }, false},
        {P, "the ring", [](QuizState& s) { s.keyboard_focus_index = 1; }, true},
        {P, "the summary", [](QuizState& s) { s.summary_lines = {"x"}; }, false},
        {P, "the stop question", [](QuizState& s) { s.stop_asking = true; }, true},
        {F, "the countdown", [](QuizState& s) { s.feedback_timer -= 1; }, false},
        {F, "the message", [](QuizState& s) { s.feedback_text = "x"; }, true},
        {LC, "the summary", [](QuizState& s) { s.summary_lines = {"x"}; }, true},
        {GC, "the totals", [](QuizState& s) { s.total_trials += 1; }, true},
        {GC, "the gentle way", [](QuizState& s) { s.gentle_learning = !s.gentle_learning; }, false},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(std::string(screen_name(t.screen)) + ": " + t.change);
        Quiz q;
        q.reach(t.screen);
        // Taken before the change, from the same quiz, so the planted value is the one thing that
        // can make the two views differ.
        const QuizView before = view_of(q.s, &q.levels);
        t.apply(q.s);
        EXPECT_EQ(view_of(q.s, &q.levels) != before, t.differs);
    }
    // A waiting message shows what the answer was about.
    Quiz q;
    q.s.gentle_learning = true;
    q.reach(F);
    const QuizView v = view_of(q.s, &q.levels);
    // ASSERT and not EXPECT, because the lines below read through the optional.
    ASSERT_TRUE(v.waiting.has_value());
    EXPECT_EQ(v.waiting->chosen_index, 0);
    EXPECT_EQ(v.waiting->right_index, 1);
    // The view joins the proverb's two halves with a space, using the right ending and not the one
    // that was chosen.
    EXPECT_EQ(v.waiting->proverb, "가는 말이 고와야 오는 말이 곱다");
}

TEST(QuizView, TheTopBarAndTheMessageComeFromTheView) {
    struct Row {
        std::string name;
        std::function<void(Quiz&)> reach;
        // Empty for screens without a top bar, which is different from a bar whose texts are
        // empty.
        std::optional<TopBarView> bar;
        std::string message;
    };
    const std::vector<Row> table = {
        {"the menu", [](Quiz&) {}, std::nullopt, ""},
        {"a question", [](Quiz& q) { q.reach(P); },
         TopBarView{{"단계 1", "문항 1 / 1"}, "이어질 뒷말을 골라 주세요.", {"점수 0"}}, ""},
        {"a wrong answer's message", [](Quiz& q) { q.reach(F); },
         TopBarView{{"단계 1", "문항 1 / 1"}, "이어질 뒷말을 골라 주세요.", {"점수 0"}}, "앞부분을 다시 읽어 보세요."},
        {"a message that waits",
         [](Quiz& q) {
             q.s.gentle_learning = true;
             q.reach(F);
         },
         TopBarView{{"단계 1", "문항 1 / 1"}, "다 보셨으면 '다음'을 누르세요.", {"점수 0"}}, "앞부분을 다시 읽어 보세요."},
        {"the level's second study screen",
         [](Quiz& q) {
             // Set before the game starts, so the level opens on its first study screen, which
             // already counts as Playing. The next Space therefore turns to the second one, "2 /
             // 2", and does not answer a question.
             q.levels.studies = {StudyScreen{"하나", "", {"가"}}, StudyScreen{"둘", "", {"나"}}};
             q.reach(P);
             q.key(QuizKey::Space);
             q.read();
         },
         TopBarView{{"단계 1"}, "먼저 속담을 익혀 보세요.", {"2 / 2"}}, ""},
        {"the level's summary", [](Quiz& q) { q.reach(LC); }, std::nullopt, ""},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(t.name);
        Quiz q;
        t.reach(q);
        const QuizView v = view_of(q.s, &q.levels);
        EXPECT_EQ(top_bar_of(v, q.texts), t.bar);
        EXPECT_EQ(message_of(v), t.message);
    }
    // No question yet: no top bar, whatever the screen says.
    Quiz q;
    q.reach(P);
    // Without a level generator there is no trial to describe, although the state itself says
    // Playing.
    EXPECT_FALSE(top_bar_of(view_of(q.s, nullptr), q.texts).has_value());
}
