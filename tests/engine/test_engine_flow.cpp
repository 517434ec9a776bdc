// SPDX-License-Identifier: Apache-2.0
// The game's states, its input and its session rows, played through scripted
// events on a headless game (the table of every state's moves is the quiz's own,
// in test_quiz_core.cpp).

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/engine_test_support.h"

using namespace engine_test;

namespace {

// Answers the current question right or wrong with Space (moving the focus there
// with the arrow keys first) and waits out the feedback.
void answer(Harness<>& h, bool right) {
    const int target = right ? h.correct_index() : (h.correct_index() + 1) % 4;
    for (int i = 0; i < 3; ++i) h.press(SDLK_UP);
    for (int i = 0; i < target; ++i) h.press(SDLK_DOWN);
    h.press(SDLK_SPACE);
    h.frames(1);
    h.finish_feedback();
}

// Ways into each state, from a fresh game on the menu.
void reach(Harness<>& h, std::string_view state) {
    if (state == GAME_STATES.MENU) return;
    if (state == GAME_STATES.LICENSE) {
        h.press(SDLK_i);
        h.frames(1);
        return;
    }
    h.press(SDLK_SPACE);
    h.frames(1);
    if (state == GAME_STATES.PLAYING) return;
    if (state == GAME_STATES.FEEDBACK) {
        h.press(SDLK_SPACE);
        h.frames(1);
        return;
    }
    if (state == GAME_STATES.GAME_COMPLETE) {
        h.game->start_level(TOTAL_LEVELS - 1);
        h.frames(1);
    }
    for (int q = 0; q < TRIALS_PER_LEVEL; ++q) answer(h, true);
}

}  // namespace

TEST(EngineTitles, GameAndPlainEngineGetTheirOwnSettings) {
    Harness<> game;
    EXPECT_EQ(game.request.caption, "보람솔");
    EXPECT_TRUE(game.request.resizable);
    EXPECT_EQ(game.request.width, 1440);
    EXPECT_EQ(game.request.height, 900);
    EXPECT_EQ(game.game->title().SESSION_NAME, "kelvory_28_boramsol");
    EXPECT_EQ(game.game->title().OPTION_COLUMNS, 1);

    Harness<ChoiceGame> engine;
    EXPECT_EQ(engine.request.caption, "인지 훈련");
    EXPECT_EQ(engine.game->title().SESSION_NAME, "choice_game");
    engine.press(SDLK_SPACE);
    engine.frames(1);
    const std::vector<Rect> two_columns{{160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126},
                                        {732, 586, 548, 126}};
    EXPECT_EQ(engine.game->option_rects, two_columns);
    engine.press(SDLK_ESCAPE);
    engine.frames(1);
    ASSERT_EQ(engine.rows().size(), 1u);
    EXPECT_EQ(session_test::split_fields(engine.rows()[0]).at(0), "choice_game");

    Harness<> browser(HarnessOptions::browser());
    EXPECT_FALSE(browser.request.resizable);
}

TEST(EngineStates, CountdownEndingOutsideFeedbackChangesNothing) {
    Harness<> h;
    h.game->feedback_timer = 3;  // a countdown left running on the menu
    h.frames(5);
    EXPECT_EQ(h.game->state, GAME_STATES.MENU);
    EXPECT_EQ(h.game->feedback_timer, 0);
}

TEST(EngineFeedback, ToastShowsFor71FramesAndTheNextQuestionInThe72nd) {
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web ? "browser" : "desktop");
        const int countdown = web ? 60 : 72;
        Harness<> h(HarnessOptions::browser(web));
        reach(h, GAME_STATES.PLAYING);
        const bool right = h.game->keyboard_focus_index == h.correct_index();

        int toast_frames = 0;
        for (int frame = 1; frame <= countdown; ++frame) {
            const auto calls = frame == 1 ? h.frame_with({key_event(SDLK_SPACE)}) : h.frame_with({});
            const bool toast = std::any_of(calls.begin(), calls.end(), [](auto& c) { return c.name == "feedback"; });
            ASSERT_EQ(calls.at(0).name, "top_bar");
            const std::string question = calls.at(0).lines.at(1);
            if (frame < countdown) {
                EXPECT_TRUE(toast) << "frame " << frame;
                EXPECT_EQ(question, "문항 1 / 5") << "frame " << frame;
                EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
                // The score in the bar already counts the answer.
                EXPECT_EQ(calls.at(0).right_lines->at(0), right ? "점수 1" : "점수 0");
                const auto& fb = *std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.name == "feedback"; });
                EXPECT_EQ(*fb.text, right ? "맞았습니다." : "앞부분을 다시 읽어 보세요.");
                EXPECT_EQ(*fb.color, right ? COLORS.SUCCESS : COLORS.ERROR);
            } else {
                EXPECT_FALSE(toast);
                EXPECT_EQ(question, "문항 2 / 5");
                EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
            }
            toast_frames += toast ? 1 : 0;
        }
        EXPECT_EQ(toast_frames, countdown - 1);
    }
}

TEST(EngineFeedback, SpacePressedTwiceAnswersOnce) {
    Harness<> h;
    reach(h, GAME_STATES.PLAYING);
    h.frame_with({key_event(SDLK_SPACE), key_event(SDLK_SPACE)});
    h.frame_with({key_event(SDLK_SPACE)});
    EXPECT_EQ(h.game->total_trials, 1);
    EXPECT_EQ(h.game->level_manager->get_level_info().question, 1);
}

TEST(EngineFeedback, EscapeDuringFeedbackWritesOneRowAndLeavesNoToast) {
    Harness<> h;
    reach(h, GAME_STATES.FEEDBACK);
    h.frame_with({key_event(SDLK_ESCAPE)});
    ASSERT_EQ(h.rows().size(), 1u);
    EXPECT_EQ(status_of(h.rows()[0]), "stopped");
    EXPECT_EQ(h.game->feedback_timer, 0);
    const auto calls = h.frame_with({key_event(SDLK_SPACE)});
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](auto& c) { return c.name == "feedback"; }));
    EXPECT_EQ(h.game->total_trials, 0);
    h.frame_with({key_event(SDLK_ESCAPE)});
    EXPECT_EQ(h.rows().size(), 2u);  // the second game is a session of its own
}

TEST(EngineGame, AWholeGamePlayedByKeyboardMouseAndTouchWritesOneCompletedRow) {
    Harness<> h;
    h.wall.set({2024, 5, 1, 10, 0, 0, 0});
    h.press(SDLK_SPACE);
    h.frames(1);
    int right = 0;
    for (int n = 0; n < TOTAL_LEVELS * TRIALS_PER_LEVEL; ++n) {
        ASSERT_EQ(h.game->state, GAME_STATES.PLAYING) << "answer " << n;
        const bool want_right = n % 7 != 3;
        const int target = want_right ? h.correct_index() : (h.correct_index() + 1) % 4;
        const Rect& r = h.game->option_rects.at(static_cast<std::size_t>(target));
        switch (n % 3) {
            case 0:  // keyboard
                for (int i = 0; i < target; ++i) h.press(SDLK_DOWN);
                h.press(SDLK_RETURN);
                break;
            case 1:  // mouse
                h.push(click_event(r.x + 1, r.bottom() - 1));
                break;
            default:  // touch, as fractions of the window
                h.push(finger_event((r.centerx() + 0.5f) / 1440.0f, (r.centery() + 0.5f) / 900.0f));
                break;
        }
        h.frames(1);
        right += want_right ? 1 : 0;
        ASSERT_EQ(h.game->total_trials, n + 1);
        h.finish_feedback();
        if (h.game->state == GAME_STATES.LEVEL_COMPLETE) {
            EXPECT_EQ(h.game->summary_lines,
                      std::vector<std::string>{"이번 단계 점수 " +
                                               std::to_string(h.game->level_manager->get_level_info().score) + " / 5"});
            EXPECT_TRUE(h.rows().empty());
            h.press(n % 2 ? SDLK_SPACE : SDLK_RETURN);
            h.frames(1);
        }
    }
    EXPECT_EQ(h.game->state, GAME_STATES.GAME_COMPLETE);
    EXPECT_EQ(h.game->level_manager->current_level_index(), TOTAL_LEVELS - 1);
    const auto calls = h.frame_with({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "game_complete");
    EXPECT_EQ(calls[0].lines, std::vector<std::string>{"전체 점수 " + std::to_string(right) + " / 100"});

    ASSERT_EQ(h.rows().size(), 1u);
    const auto f = session_test::split_fields(h.rows()[0]);
    EXPECT_EQ(f.at(0), "kelvory_28_boramsol");
    EXPECT_EQ(f.at(1), "completed");
    EXPECT_EQ(f.at(5), "ko");
    const int correct = std::stoi(f.at(7)), wrong = std::stoi(f.at(8));
    EXPECT_EQ(correct, right);
    EXPECT_EQ(correct + wrong, 100);
    EXPECT_EQ(std::stoi(f.at(11)), correct);
    EXPECT_EQ(f.at(6), "0");  // levels_cleared, hints_used and restarts are not counted
    EXPECT_EQ(f.at(9), "0");
    EXPECT_EQ(f.at(10), "0");

    // Nothing more is written once the game is complete.
    h.press(SDLK_ESCAPE);
    h.push(quit_event());
    EXPECT_FALSE(h.frames(1));
    h.game->_finish_session("stopped");
    EXPECT_EQ(h.rows().size(), 1u);
    // Back to the menu and a new game starts from zero.
    Harness<> again;
    again.press(SDLK_SPACE);
    again.frames(1);
    EXPECT_EQ(again.game->total_trials, 0);
}

TEST(EngineClose, ClosingTheWindowWritesOneStoppedRowOnlyDuringAGame) {
    Harness<> at_menu;
    at_menu.push(quit_event());
    EXPECT_FALSE(at_menu.frames(1));
    at_menu.game->_finish_session("stopped");  // the entry's clean-up
    EXPECT_TRUE(at_menu.rows().empty());

    Harness<> playing;
    reach(playing, GAME_STATES.FEEDBACK);
    const int timer = playing.game->feedback_timer;
    const long long presented = playing.memory->presented();
    // Events behind the close are dropped; the frame still updates and draws.
    playing.push(quit_event());
    playing.push(key_event(SDLK_ESCAPE));
    playing.push(key_event(SDLK_SPACE));
    EXPECT_FALSE(playing.game->run_frame());
    EXPECT_EQ(playing.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(playing.game->feedback_timer, timer - 1);
    EXPECT_EQ(playing.memory->presented(), presented + 1);
    EXPECT_TRUE(playing.events->queue.empty());
    playing.game->_finish_session("stopped");
    ASSERT_EQ(playing.rows().size(), 1u);
    EXPECT_EQ(status_of(playing.rows()[0]), "stopped");
}

TEST(EngineClose, RunStopsAtTheCloseAndShutsTheDisplayDown) {
    Harness<> h;
    h.press(SDLK_SPACE);
    h.push(quit_event());
    h.game->run();
    EXPECT_EQ(h.ticks, 1);
    EXPECT_EQ(h.shutdowns, 1);
    EXPECT_EQ(h.rows().size(), 1u);
}

TEST(EngineInput, FocusMovesOnlyByArrowsAndPointerChoicesLeaveIt) {
    Harness<> h;
    reach(h, GAME_STATES.PLAYING);
    auto focus_after = [&](SDL_Keycode key) {
        h.frame_with({key_event(key)});
        return h.game->keyboard_focus_index;
    };
    EXPECT_EQ(focus_after(SDLK_UP), 0);
    EXPECT_EQ(focus_after(SDLK_DOWN), 1);
    EXPECT_EQ(focus_after(SDLK_RIGHT), 1);
    EXPECT_EQ(focus_after(SDLK_LEFT), 1);
    EXPECT_EQ(focus_after(SDLK_DOWN), 2);
    EXPECT_EQ(focus_after(SDLK_DOWN), 3);
    EXPECT_EQ(focus_after(SDLK_DOWN), 3);
    // A click on another option answers it and the ring stays where it was.
    const Rect& first = h.game->option_rects[0];
    h.frame_with({click_event(first.x, first.y)});
    EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(h.game->keyboard_focus_index, 3);
    // Presses during the message move nothing.
    const Rect& third = h.game->option_rects[2];
    h.frame_with({click_event(third.x, third.y), key_event(SDLK_DOWN)});
    EXPECT_EQ(h.game->keyboard_focus_index, 3);
    EXPECT_EQ(h.game->total_trials, 1);
    // The next question starts with the ring on its first option.
    h.finish_feedback();
    EXPECT_EQ(h.game->keyboard_focus_index, 0);
}

TEST(EngineInput, OnePressCountsOnceWhateverSdlRepeatsOrCopies) {
    Harness<> h;
    reach(h, GAME_STATES.PLAYING);
    // A key held down: its repeats are not presses.
    h.frame_with({key_event(SDLK_DOWN), key_event(SDLK_DOWN, 1), key_event(SDLK_DOWN, 1)});
    EXPECT_EQ(h.game->keyboard_focus_index, 1);
    // SDL copies a touch as a mouse press; only the finger press counts, so a tap
    // that starts the next level does not also answer its first question.
    h.finish_feedback();
    reach(h, GAME_STATES.LEVEL_COMPLETE);
    const Rect& r = h.game->option_rects[0];
    SDL_Event copy = click_event(r.centerx(), r.centery(), SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    h.frame_with({finger_event(r.centerx() / 1440.0f, r.centery() / 900.0f), copy});
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(h.game->level_manager->get_level_info().level, 2);
}

TEST(EngineInput, WheelScrollsTheGuideAndTheOffsetIsKeptForTheNextVisit) {
    Harness<> h;
    reach(h, GAME_STATES.LICENSE);
    h.frame_with({wheel_event(1)});  // away from the player at the top: stays
    EXPECT_EQ(h.game->license_scroll_offset, 0);
    h.frame_with({wheel_event(-3), wheel_event(-40)});
    EXPECT_EQ(h.game->license_scroll_offset, 43);  // no upper bound
    h.frame_with({wheel_event(2)});
    EXPECT_EQ(h.game->license_scroll_offset, 41);
    h.frame_with({key_event(SDLK_ESCAPE)});
    const auto calls = h.frame_with({key_event(SDLK_i)});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "license");
    EXPECT_EQ(calls[0].number, 41);
}

TEST(EngineInput, WildWheelStepsStopAtTheEndsOfTheOffset) {
    // Step counts at the limits of an int (and turned over by a flipped wheel) once
    // overflowed the offset arithmetic.
    Harness<> h;
    reach(h, GAME_STATES.LICENSE);
    SDL_Event flipped_min = wheel_event(INT_MIN);
    flipped_min.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event flipped_max = wheel_event(INT_MAX);
    flipped_max.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    struct Step {
        SDL_Event wheel;
        int offset;
    };
    const Step steps[] = {
        {wheel_event(INT_MIN), INT_MAX},  // as far toward the player as can be: held at the largest offset
        {wheel_event(-1), INT_MAX},
        {wheel_event(1), INT_MAX - 1},
        {flipped_min, 0},  // the same wheel turned the other way: back to the top
        {flipped_max, INT_MAX},
        {wheel_event(INT_MAX), 0},
        {wheel_event(INT_MAX), 0},
    };
    for (const Step& s : steps) {
        const auto calls = h.frame_with({s.wheel});
        EXPECT_EQ(h.game->license_scroll_offset, s.offset);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].number, s.offset);
    }
}

// Presses meant for the screen before. The level summary's press starts the next
// level; the second press of a double click, a double tap or a double Space then
// comes `gap` frames after the new question first showed (0: in the same
// batch; 9, 15 and 21 frames are 150, 250 and 350 ms). Within the guard it does
// nothing; from PRESS_GUARD_FRAMES frames on it answers. Only answers given count.
TEST(EnginePressGuard, ASecondPressOnTheLevelSummaryDoesNotAnswerTheNextQuestion) {
    static_assert(PRESS_GUARD_FRAMES * 1000 / FPS >= 300 && PRESS_GUARD_FRAMES * 1000 / FPS <= 500);
    struct Kind {
        const char* name;
        std::function<SDL_Event(Harness<>&)> press;
    };
    // On the first option of the next question, where the summary's press was made.
    auto at_first_option = [](Harness<>& h) { return h.game->option_rects.at(0); };
    const Kind kinds[] = {
        {"double click", [&](Harness<>& h) { const Rect r = at_first_option(h); return click_event(r.centerx(), r.centery()); }},
        {"double tap", [&](Harness<>& h) {
             const Rect r = at_first_option(h);
             return finger_event((r.centerx() + 0.5f) / 1440.0f, (r.centery() + 0.5f) / 900.0f);
         }},
        {"double Space", [](Harness<>&) { return key_event(SDLK_SPACE); }},
    };
    for (const Kind& kind : kinds) {
        for (const int gap : {0, 9, 15, 21, PRESS_GUARD_FRAMES - 1, PRESS_GUARD_FRAMES}) {
            SCOPED_TRACE(std::string(kind.name) + ", second press " + std::to_string(gap) + " frames later");
            Harness<> h;
            h.press(SDLK_SPACE);
            h.frames(1);
            for (int q = 0; q < TRIALS_PER_LEVEL; ++q) {
                h.press(SDLK_SPACE);
                h.frames(1);
                h.game->feedback_timer = 1;  // the message cut short: only the summary matters here
                h.frames(1);
            }
            h.wait_out_press_guard();
            ASSERT_EQ(h.game->state, GAME_STATES.LEVEL_COMPLETE);
            const SDL_Event press = kind.press(h);  // the option rectangles stay from level 1
            h.push_at_once(press);
            if (gap == 0) h.push_at_once(press);
            h.frames(1);
            ASSERT_EQ(h.game->level_manager->get_level_info(), (LevelInfo{2, 1, 5, 0}));
            if (gap > 0) {
                h.frames(gap - 1);
                h.push_at_once(press);
                h.frames(1);
            }
            const bool answered = gap >= PRESS_GUARD_FRAMES;
            EXPECT_EQ(h.game->state, answered ? GAME_STATES.FEEDBACK : GAME_STATES.PLAYING);
            EXPECT_EQ(h.game->total_trials, TRIALS_PER_LEVEL + (answered ? 1 : 0));
            // The session row counts only the answers given.
            h.press(SDLK_ESCAPE);
            h.frames(1);
            ASSERT_EQ(h.rows().size(), 1u);
            const auto f = session_test::split_fields(h.rows()[0]);
            EXPECT_EQ(std::stoi(f.at(7)) + std::stoi(f.at(8)), TRIALS_PER_LEVEL + (answered ? 1 : 0));
        }
    }
}

// A question that comes at the end of the last one's message: a tap or a click 4
// frames (60 ms) into it, or any frame up to the guard's last, does nothing; the
// first frame after the guard answers. The same for the game's end and the guide,
// whose presses go to the menu; arrows and Escape are never held back.
TEST(EnginePressGuard, APressJustAfterAScreenShowsDoesNothingAndOneAfterTheGuardCounts) {
    for (const int after : {1, 4, PRESS_GUARD_FRAMES - 1, PRESS_GUARD_FRAMES}) {
        for (const bool tap : {false, true}) {
            SCOPED_TRACE(std::string(tap ? "tap " : "click ") + std::to_string(after) + " frames into question 2");
            Harness<> h;
            reach(h, GAME_STATES.FEEDBACK);
            h.finish_feedback();  // its last frame is the first that shows question 2
            ASSERT_EQ(h.game->level_manager->get_level_info().question, 2);
            h.frames(after - 1);
            const Rect r = h.game->option_rects.at(1);
            h.push_at_once(tap ? finger_event((r.centerx() + 0.5f) / 1440.0f, (r.centery() + 0.5f) / 900.0f)
                               : click_event(r.centerx(), r.centery()));
            h.frames(1);
            const bool answered = after >= PRESS_GUARD_FRAMES;
            EXPECT_EQ(h.game->state, answered ? GAME_STATES.FEEDBACK : GAME_STATES.PLAYING);
            EXPECT_EQ(h.game->total_trials, answered ? 2 : 1);
        }
    }
    // Arrows move the ring at once on a new question; Space then waits for the guard.
    Harness<> h;
    h.press(SDLK_SPACE);
    h.frames(1);
    h.push_at_once(key_event(SDLK_DOWN));
    h.push_at_once(key_event(SDLK_SPACE));
    h.frames(1);
    EXPECT_EQ(h.game->keyboard_focus_index, 1);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    // Escape leaves at once.
    h.push_at_once(key_event(SDLK_ESCAPE));
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.MENU);
    // The menu holds nothing back: it answers nothing.
    h.push_at_once(key_event(SDLK_SPACE));
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);

    for (const std::string_view screen : {GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE}) {
        SCOPED_TRACE(screen);
        Harness<> g;
        reach(g, screen);
        g.frames(PRESS_GUARD_FRAMES - 2);  // the screen showed PRESS_GUARD_FRAMES - 1 frames ago
        g.push_at_once(click_event(5, 5));
        g.frames(1);
        EXPECT_EQ(g.game->state, screen);
        g.push_at_once(click_event(5, 5));
        g.frames(1);
        EXPECT_EQ(g.game->state, GAME_STATES.MENU);
        // The second click of a double click on the game's end does not start a new
        // game on the menu it led to; from the guide the menu answers at once.
        const std::size_t rows = g.rows().size();
        g.push_at_once(click_event(5, 5));
        g.frames(1);
        EXPECT_EQ(g.game->state, screen == GAME_STATES.LICENSE ? GAME_STATES.PLAYING : GAME_STATES.MENU);
        if (screen == GAME_STATES.GAME_COMPLETE) {
            g.frames(PRESS_GUARD_FRAMES);
            g.push_at_once(click_event(5, 5));
            g.frames(1);
            EXPECT_EQ(g.game->state, GAME_STATES.PLAYING);
            EXPECT_EQ(g.rows().size(), rows);  // the new game has no row yet
        }
    }
}
