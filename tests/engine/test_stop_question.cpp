// SPDX-License-Identifier: Apache-2.0
// The desktop's own "그만하기" in the top bar: a press asks "그만할까요?" first, with
// "계속하기" focused, and only its "그만하기" leaves; Escape on the question keeps
// playing, while Escape in play still leaves at once. Every press on the question,
// and the first presses on the screens it leads to, is guarded like a new screen.
// The browser's page has a button of its own: its canvas shows none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_test_support.h"

using namespace engine_test;

namespace {

SDL_Event click_at(const Rect& r) { return click_event(r.centerx(), r.centery()); }

SDL_Event finger_at(const Rect& r) {
    return finger_event((static_cast<float>(r.centerx()) + 0.5f) / 1440.0f,
                        (static_cast<float>(r.centery()) + 0.5f) / 900.0f);
}

// A game on its first question with the question "그만할까요?" open, its guard run out.
void open_question(Harness<>& h) {
    h.press(SDLK_SPACE);
    h.frames(1);
    ASSERT_EQ(h.game->state, GAME_STATES.PLAYING);
    ASSERT_TRUE(h.game->stop_button_shows());
    h.push(click_at(h.game->stop_button_rect()));
    h.frames(1);
    ASSERT_TRUE(h.game->stop_asking);
    ASSERT_EQ(h.game->stop_focus_index, 0);
    h.wait_out_press_guard();
}

}  // namespace

TEST(StopQuestion, KeysAndPressesOnTheQuestion) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> input;
        bool still_asking;
        bool left;  // back on the menu with one "stopped" row
    };
    Harness<> probe;
    const Rect keep = probe.game->stop_keep_rect();
    const Rect leave = probe.game->stop_leave_rect();
    const Rect panel = probe.game->stop_panel_rect();
    const Rect beside{panel.x + 8, panel.y + 8, 10, 10};
    const std::vector<Case> cases{
        {"Escape keeps playing", {key_event(SDLK_ESCAPE)}, false, false},
        {"Space on the focused 계속하기", {key_event(SDLK_SPACE)}, false, false},
        {"Return on the focused 계속하기", {key_event(SDLK_RETURN)}, false, false},
        {"right arrow, then Return on 그만하기", {key_event(SDLK_RIGHT), key_event(SDLK_RETURN)}, false, true},
        {"right and left again, then Space", {key_event(SDLK_RIGHT), key_event(SDLK_LEFT), key_event(SDLK_SPACE)},
         false, false},
        {"a click on 계속하기", {click_at(keep)}, false, false},
        {"a click on 그만하기", {click_at(leave)}, false, true},
        {"a touch on 그만하기", {finger_at(leave)}, false, true},
        {"a click beside the buttons", {click_event(beside.x, beside.y)}, true, false},
        {"the game's keys do nothing", {key_event(SDLK_i), key_event(SDLK_s), key_event(SDLK_DOWN)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness<> h;
        open_question(h);
        for (const SDL_Event& e : c.input) h.push(e);
        h.frames(1);
        EXPECT_EQ(h.game->stop_asking, c.still_asking);
        EXPECT_EQ(h.game->state, c.left ? GAME_STATES.MENU : GAME_STATES.PLAYING);
        EXPECT_EQ(h.game->session_active, !c.left);
        EXPECT_EQ(h.game->total_trials, 0) << "nothing was answered";
        if (c.left) {
            ASSERT_EQ(h.rows().size(), 1u);
            EXPECT_EQ(status_of(h.rows()[0]), "stopped");
        } else {
            EXPECT_TRUE(h.rows().empty());
            EXPECT_EQ(h.game->keyboard_focus_index, 0) << "the options' ring stayed";
        }
    }
}

TEST(StopQuestion, EscapeInPlayStillLeavesAtOnceWithTheButtonShown) {
    for (const bool in_message : {false, true}) {
        SCOPED_TRACE(in_message ? "answer's message" : "question");
        Harness<> h;
        h.press(SDLK_SPACE);
        h.frames(1);
        ASSERT_TRUE(h.game->stop_button_shows());
        if (in_message) {
            h.press(SDLK_SPACE);
            h.frames(1);
            ASSERT_EQ(h.game->state, GAME_STATES.FEEDBACK);
        }
        h.push_at_once(key_event(SDLK_ESCAPE));
        h.frames(1);
        EXPECT_EQ(h.game->state, GAME_STATES.MENU);
        EXPECT_FALSE(h.game->stop_asking);
        EXPECT_EQ(h.game->feedback_timer, 0);
        ASSERT_EQ(h.rows().size(), 1u);
        EXPECT_EQ(status_of(h.rows()[0]), "stopped");
        // Leaving by Escape is no press: the menu takes one at once.
        h.push_at_once(key_event(SDLK_SPACE));
        h.frames(1);
        EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    }
}

TEST(StopQuestion, ADoubleClickNeverDoesASecondThing) {
    // On 그만하기 in the top bar: the second click lands on the question just opened.
    {
        Harness<> h;
        h.press(SDLK_SPACE);
        h.frames(1);
        h.push(click_at(h.game->stop_button_rect()));
        h.frames(1);
        h.push_at_once(click_at(h.game->stop_leave_rect()));
        h.push_at_once(key_event(SDLK_RETURN));
        h.frames(3);
        EXPECT_TRUE(h.game->stop_asking) << "a press within the guard of the question does nothing";
        EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    }
    // On 계속하기: the second click lands on the question's ending below it.
    {
        Harness<> h;
        open_question(h);
        const Rect keep = h.game->stop_keep_rect();
        h.push(click_at(keep));
        h.frames(1);
        ASSERT_FALSE(h.game->stop_asking);
        for (const Rect& option : h.game->option_rects) h.push_at_once(click_at(option));
        h.push_at_once(key_event(SDLK_SPACE));
        h.frames(2);
        EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
        EXPECT_EQ(h.game->total_trials, 0) << "nothing was answered";
        // Past the guard the question takes her answer as ever.
        h.press(SDLK_SPACE);
        h.frames(1);
        EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    }
    // On the question's 그만하기: the second click lands on the menu, which would start.
    {
        Harness<> h;
        open_question(h);
        h.push(click_at(h.game->stop_leave_rect()));
        h.frames(1);
        ASSERT_EQ(h.game->state, GAME_STATES.MENU);
        h.push_at_once(click_at(h.game->stop_leave_rect()));
        h.frames(2);
        EXPECT_EQ(h.game->state, GAME_STATES.MENU);
        EXPECT_EQ(h.rows().size(), 1u);
    }
}

TEST(StopQuestion, ADoubleClickOnKeepPlayingNeverPressesNextOfAWaitingMessage) {
    // "천천히 배우기": the message waits for its "다음", which may lie under the question.
    Harness<> h;
    h.game->set_gentle_learning(true);
    h.press(SDLK_SPACE);
    h.frames(1);
    h.press(SDLK_SPACE);  // an answer; its message waits
    h.frames(1);
    ASSERT_TRUE(h.game->answer_waits());
    h.frames(PRESS_GUARD_FRAMES);
    h.push(click_at(h.game->stop_button_rect()));
    h.frames(1);
    ASSERT_TRUE(h.game->stop_asking);
    h.push(click_at(h.game->stop_keep_rect()));
    h.frames(1);
    ASSERT_FALSE(h.game->stop_asking);
    h.push_at_once(click_at(h.game->gentle_next_rect()));
    h.push_at_once(key_event(SDLK_SPACE));
    h.frames(2);
    EXPECT_TRUE(h.game->answer_waits()) << "the message still waits";
    h.press(SDLK_SPACE);
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(h.game->level_manager->get_level_info().question, 2);
}

TEST(StopQuestion, TheAnswersMessageWaitsUnderTheQuestion) {
    Harness<> h;
    h.press(SDLK_SPACE);
    h.frames(1);
    h.press(SDLK_SPACE);  // an answer
    h.frames(1);
    ASSERT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    // The press that answered may be the first of two: 그만하기 just after it does nothing.
    h.push_at_once(click_at(h.game->stop_button_rect()));
    h.frames(1);
    EXPECT_FALSE(h.game->stop_asking);
    h.frames(PRESS_GUARD_FRAMES);
    h.push_at_once(click_at(h.game->stop_button_rect()));
    h.frames(1);
    ASSERT_TRUE(h.game->stop_asking);
    const int left = h.game->feedback_timer;
    h.frames(500);
    EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(h.game->feedback_timer, left) << "the countdown waits while she decides";
    h.push_at_once(key_event(SDLK_ESCAPE));  // keep playing
    h.frames(1);
    EXPECT_FALSE(h.game->stop_asking);
    EXPECT_EQ(h.game->feedback_timer, left - 1);
    h.finish_feedback();
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(h.game->level_manager->get_level_info().question, 2);
    EXPECT_EQ(h.game->total_trials, 1);
}

TEST(StopQuestion, TheBrowserCanvasHasNoButtonOfItsOwn) {
    Harness<> h(HarnessOptions::browser());
    h.press(SDLK_SPACE);
    h.frames(1);
    ASSERT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_FALSE(h.game->stop_button_shows());
    EXPECT_EQ(h.game->stop_button_rect(), Rect{});
    EXPECT_FALSE(h.game->ui_renderer->top_bar_button.has_value());
    // Where the desktop's button would be, a press does nothing.
    Harness<> desktop;
    desktop.press(SDLK_SPACE);
    desktop.frames(1);
    h.push(click_at(desktop.game->stop_button_rect()));
    h.frames(1);
    EXPECT_FALSE(h.game->stop_asking);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
}

TEST(StopQuestion, AKeptFrameIsNeverAStaleOne) {
    // Frames that look the same as the one before are not drawn again: opening the
    // question, moving its focus and closing it must each be drawn.
    auto pixels_of = [](Harness<>& h) {
        const SDL_Surface* s = h.game->screen;
        const auto* bytes = static_cast<const unsigned char*>(s->pixels);
        return std::vector<unsigned char>(bytes, bytes + static_cast<std::size_t>(s->pitch) * s->h);
    };
    Harness<> h;
    h.game->ui_renderer->replace_drawings(nullptr);  // a recording renderer keeps no frame
    h.press(SDLK_SPACE);
    h.frames(2);
    const std::vector<unsigned char> question = pixels_of(h);
    const long long reused = h.game->frames_reused();
    h.push(click_at(h.game->stop_button_rect()));
    h.frames(2);
    const std::vector<unsigned char> asking = pixels_of(h);
    EXPECT_NE(asking, question);
    h.push(key_event(SDLK_RIGHT));
    h.frames(2);
    const std::vector<unsigned char> on_leave = pixels_of(h);
    EXPECT_NE(on_leave, asking);
    h.push(key_event(SDLK_ESCAPE));
    h.frames(2);
    EXPECT_EQ(pixels_of(h), question);
    EXPECT_GT(h.game->frames_reused(), reused) << "frames were kept meanwhile";
    // Each of them as drawn from scratch.
    h.wait_out_press_guard();
    h.push(click_at(h.game->stop_button_rect()));
    h.frames(2);
    EXPECT_EQ(pixels_of(h), asking);
    h.game->set_frame_reuse(false);
    h.frames(1);
    EXPECT_EQ(pixels_of(h), asking);
}
