// SPDX-License-Identifier: Apache-2.0
// A page that misbehaves: action values of every kind and size, words that only
// look like the real ones, methods that throw, and canvas metrics that make no
// sense. The game must take none of it for a real request and go on playing.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pointer_mapping.h"
#include "tests/support/engine_test_support.h"
#include "web/web_dom_overlay.h"
#include "tests/support/web_test_support.h"

using namespace engine_test;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The fake page's game, with ways into every state.
struct BadInputGame : WebGame {
    void answer_level() {
        for (int q = 0; q < TRIALS_PER_LEVEL; ++q) {
            h.press(SDLK_SPACE);
            h.frames(1);
            h.finish_feedback();
        }
    }
    // From the menu into the given state.
    void reach(std::string_view state) {
        if (state == GAME_STATES.MENU) return;
        if (state == GAME_STATES.LICENSE) {
            h.press(SDLK_i);
            h.frames(1);
            return;
        }
        h.press(SDLK_SPACE);
        h.frames(1);
        if (state == GAME_STATES.FEEDBACK) {
            h.press(SDLK_SPACE);
            h.frames(1);
        } else if (state == GAME_STATES.LEVEL_COMPLETE) {
            answer_level();
        } else if (state == GAME_STATES.GAME_COMPLETE) {
            h.game->start_level(TOTAL_LEVELS - 1);
            answer_level();
        }
    }

};

// What a page word could change.
struct Seen {
    std::string_view state;
    LevelInfo level;
    int score, trials, focus, offset;
    bool session;
    std::vector<std::string> summary;
    std::size_t rows;
    int canvas_focus;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(WebGame& w) {
    const ChoiceGame& g = *w.h.game;
    return {g.state,        g.level_manager->get_level_info(), g.total_score,   g.total_trials,
            g.keyboard_focus_index, g.license_scroll_offset,   g.session_active, g.summary_lines,
            w.h.rows().size(),      w.page.focus_calls};
}

std::string describe(const std::optional<PageValue>& v) {
    if (!v) return "(nothing)";
    if (const auto* b = std::get_if<bool>(&*v)) return *b ? "true" : "false";
    if (const auto* d = std::get_if<double>(&*v)) return "number " + std::to_string(*d);
    const std::string& s = std::get<std::string>(*v);
    return s.size() > 40 ? "text of " + std::to_string(s.size()) + " bytes" : "\"" + s + "\"";
}

}  // namespace

TEST(WebBadInput, NoOddActionValueIsTakenForAWordInAnyState) {
    const std::string megabyte(1 << 20, 'x');
    std::vector<std::optional<PageValue>> odd{
        std::nullopt,
        PageValue(0.0), PageValue(-0.0), PageValue(1.0), PageValue(-1.0), PageValue(3.5), PageValue(NaN),
        PageValue(1e300), PageValue(-1e300), PageValue(INF), PageValue(-INF),
        PageValue(std::numeric_limits<double>::denorm_min()),
        PageValue(true), PageValue(false),
        PageValue(std::string()), PageValue(std::string(" start")), PageValue(std::string("start ")),
        PageValue(std::string("START")), PageValue(std::string("Next")), PageValue(std::string("MENU")),
        PageValue(std::string("next\n")), PageValue(std::string("\tmenu")), PageValue(std::string("menu\0", 5)),
        PageValue(std::string("start next")), PageValue(std::string("메뉴")), PageValue(std::string("restart")),
        PageValue(std::string("game_over")), PageValue(std::string("bogus")), PageValue(megabyte),
        PageValue("start" + megabyte), PageValue(megabyte + "menu"),
    };
    // The real words, each in a state where it does not count.
    struct WordsThatDoNotCount {
        std::string_view state;
        std::vector<std::string> words;
        std::string real_word;  // the word that does count here afterwards; "" for none
        std::string_view after;
    };
    const WordsThatDoNotCount cases[] = {
        {GAME_STATES.MENU, {"next", "menu"}, "start", GAME_STATES.PLAYING},
        {GAME_STATES.PLAYING, {"start", "next", "menu"}, "", GAME_STATES.PLAYING},
        {GAME_STATES.FEEDBACK, {"start", "next", "menu"}, "", GAME_STATES.PLAYING},
        {GAME_STATES.LEVEL_COMPLETE, {"start"}, "next", GAME_STATES.PLAYING},
        {GAME_STATES.GAME_COMPLETE, {"start", "next"}, "menu", GAME_STATES.MENU},
        {GAME_STATES.LICENSE, {"start", "next"}, "menu", GAME_STATES.MENU},
    };
    for (const WordsThatDoNotCount& c : cases) {
        SCOPED_TRACE(std::string(c.state));
        BadInputGame w;
        w.reach(c.state);
        ASSERT_EQ(w.h.game->state, c.state);
        std::vector<std::optional<PageValue>> values = odd;
        for (const std::string& word : c.words) values.emplace_back(PageValue(word));
        ASSERT_LT(values.size(), 59u);  // the feedback case stays within one answer's countdown
        for (const auto& value : values) {
            const Seen before = seen(w);
            const int timer = w.h.game->feedback_timer;
            w.act(value);
            w.h.frames(1);
            EXPECT_TRUE(seen(w) == before) << describe(value);
            if (c.state == GAME_STATES.FEEDBACK) {
                EXPECT_EQ(w.h.game->feedback_timer, timer - 1) << describe(value);
            }
        }
        EXPECT_TRUE(w.page.actions.empty());
        // The game goes on: the page's real word, or the player's answers.
        if (!c.real_word.empty()) {
            w.word(c.real_word);
            w.h.frames(1);
            EXPECT_EQ(w.h.game->state, c.after);
            EXPECT_EQ(w.page.focus_calls, 1);
        } else {
            w.h.finish_feedback();
            w.h.press(SDLK_SPACE);
            w.h.frames(1);
            w.h.finish_feedback();
            EXPECT_EQ(w.h.game->state, c.after);
            EXPECT_EQ(w.h.game->total_trials, c.state == GAME_STATES.FEEDBACK ? 2 : 1);
        }
        // The page received only ASCII, whatever it sent.
        for (const std::string& text : w.page.states) {
            for (const char ch : text) ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E);
        }
    }
}

TEST(WebBadInput, AThrowingPageMethodIsIgnoredAndTheGameGoesOn) {
    // Frame 1: the page holds "start"; frame 2: Space; frame 3: Escape.
    struct Case {
        const char* name;
        bool FakePage::*method;
        std::string_view after_frame_1, after_frame_2;
        bool word_still_held;  // "start" was never taken
        bool pages_states;     // the page received texts
        int answers;
    };
    const Case cases[] = {
        {"has_game_ui", &FakePage::throw_has_ui, GAME_STATES.MENU, GAME_STATES.PLAYING, true, false, 0},
        {"consumeAction", &FakePage::throw_consume, GAME_STATES.MENU, GAME_STATES.PLAYING, true, true, 0},
        {"focusCanvas", &FakePage::throw_focus, GAME_STATES.PLAYING, GAME_STATES.FEEDBACK, false, true, 1},
        {"setState", &FakePage::throw_set_state, GAME_STATES.PLAYING, GAME_STATES.FEEDBACK, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadInputGame w;
        w.page.*c.method = true;
        w.word("start");
        ASSERT_NO_THROW(w.h.frames(1));
        EXPECT_EQ(w.h.game->state, c.after_frame_1);
        w.h.press(SDLK_SPACE);
        ASSERT_NO_THROW(w.h.frames(1));
        EXPECT_EQ(w.h.game->state, c.after_frame_2);
        w.h.press(SDLK_ESCAPE);
        ASSERT_NO_THROW(w.h.frames(1));
        EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
        EXPECT_EQ(w.page.actions.size(), c.word_still_held ? 1u : 0u);
        EXPECT_EQ(!w.page.states.empty(), c.pages_states);
        ASSERT_EQ(w.h.rows().size(), 1u);
        EXPECT_EQ(session_test::split_fields(w.h.rows()[0]).at(1), "stopped");
        EXPECT_EQ(w.h.game->total_trials, c.answers);

        // Once the page behaves, it gets the current text and its words count again.
        w.page.*c.method = false;
        w.page.actions.clear();
        w.word("start");
        w.h.frames(1);
        EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING);
        ASSERT_FALSE(w.page.states.empty());
        EXPECT_EQ(w.page.states.back(), to_json(w.overlay->_build_payload()));
    }
}

TEST(WebBadInput, NonsenseCanvasMetricsNeverPlaceAPressWrongly) {
    // Screen 1440 x 900; a finger at (0.25, 0.5), which on its own gives (360, 450),
    // a point on the first option.
    const double MAX = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::optional<CanvasMetrics> metrics;
        std::optional<Point> expected;
    };
    const Point own{360, 450};
    const Case cases[] = {
        {"none", std::nullopt, own},
        {"every_field_missing", CanvasMetrics{}, own},
        {"every_field_nan", CanvasMetrics{NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN}, own},
        {"zero_size", CanvasMetrics{100, 50, 0, 0, 460, 275, 1280, 800}, own},
        {"negative_zero_width", CanvasMetrics{100, 50, -0.0, 450, 460, 275, 1280, 800}, own},
        {"nan_width", CanvasMetrics{100, 50, NaN, 450, 460, 275, 1280, 800}, own},
        {"no_corner", CanvasMetrics{std::nullopt, std::nullopt, 720, 450, 460, 275, 1280, 800}, own},
        {"client_only", CanvasMetrics{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 460, 275,
                                      std::nullopt, std::nullopt},
         own},
        {"zero_viewport", CanvasMetrics{100, 50, 720, 450, std::nullopt, std::nullopt, 0, 0}, own},
        // Numbers, though odd ones: the formula, held to the screen.
        {"negative_size", CanvasMetrics{100, 50, -720, -450, 460, 275, 1280, 800}, Point{0, 0}},
        {"infinite_size", CanvasMetrics{100, 50, INF, INF, 460, 275, 1280, 800}, Point{0, 0}},
        {"infinite_client", CanvasMetrics{100, 50, 720, 450, INF, -INF, 1280, 800}, Point{1440, 0}},
        {"huge_values", CanvasMetrics{MAX, -MAX, 1e-308, MAX, 0, 0, MAX, MAX}, Point{0, 900}},
        {"nan_client_then_viewport", CanvasMetrics{0, 0, 720, 450, NaN, NaN, 1440, 900}, Point{720, 900}},
        {"nan_viewport", CanvasMetrics{0, 0, 720, 450, std::nullopt, std::nullopt, NaN, 900}, own},
    };
    BadInputGame w;
    w.reach(GAME_STATES.PLAYING);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.page.metrics = c.metrics;
        const SDL_Event finger = finger_event(0.25f, 0.5f);
        const std::optional<Point> point = get_touch_pos(finger, 1440, 900, &w.page);
        EXPECT_EQ(point, c.expected);
        // A mouse press keeps its own pixel, whatever the page says.
        EXPECT_EQ(get_touch_pos(click_event(5, 7), 1440, 900, &w.page), (std::optional<Point>{Point{5, 7}}));
        EXPECT_EQ(get_touch_pos(finger_event(std::nanf(""), 0.5f), 1440, 900, nullptr), std::nullopt);

        // In the game the press answers exactly when its point is on an option.
        ASSERT_EQ(w.h.game->state, GAME_STATES.PLAYING);
        int pressed = -1;
        for (std::size_t i = 0; i < w.h.game->option_rects.size(); ++i) {
            if (point && w.h.game->option_rects[i].contains(*point)) pressed = static_cast<int>(i);
        }
        const int trials = w.h.game->total_trials;
        w.h.push(finger);
        ASSERT_NO_THROW(w.h.frames(1));
        EXPECT_EQ(w.h.game->state, pressed >= 0 ? GAME_STATES.FEEDBACK : GAME_STATES.PLAYING);
        EXPECT_EQ(w.h.game->total_trials, trials + (pressed >= 0 ? 1 : 0));
        w.h.finish_feedback();
        if (w.h.game->state == GAME_STATES.LEVEL_COMPLETE) {
            w.h.press(SDLK_SPACE);
            w.h.frames(1);
        }
    }
}

TEST(WebBadInput, ThePageScriptsRawValuesAreReadAsTheyCame) {
    // consumeAction()'s value as the page script passes it on: a kind, a number, and a
    // text with its length (a NUL inside must not cut "menu\0x" down to "menu").
    const char with_nul[] = "menu\0x";
    struct Case {
        int kind;
        double number;
        const char* text;
        long length;
        std::optional<PageValue> expected;
    };
    const Case cases[] = {
        {3, 0, with_nul, 6, PageValue(std::string(with_nul, 6))},
        {3, 0, with_nul, 4, PageValue(std::string("menu"))},
        {3, 0, with_nul, 0, PageValue(std::string())},
        {3, 0, nullptr, 4, std::nullopt},
        {3, 0, with_nul, -1, std::nullopt},
        {1, 0, nullptr, 0, PageValue(false)},
        {1, 2, nullptr, 0, PageValue(true)},
        {2, -0.5, nullptr, 0, PageValue(-0.5)},
        {0, 1, with_nul, 4, std::nullopt},
        {4, 1, with_nul, 4, std::nullopt},
        {-1, 1, with_nul, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.expected));
        EXPECT_EQ(page_value_from(c.kind, c.number, c.text, c.length), c.expected);
    }
    // The canvas metrics: every value that is not a finite number is left out.
    const double raw[8] = {NaN, INF, -INF, -0.0, 1e308, -1e-308, 0, 12.5};
    const CanvasMetrics m = canvas_metrics_from_values(raw);
    EXPECT_EQ(std::vector<std::optional<double>>({m.left, m.top, m.width, m.height, m.client_x, m.client_y,
                                                  m.viewport_width, m.viewport_height}),
              std::vector<std::optional<double>>(
                  {std::nullopt, std::nullopt, std::nullopt, -0.0, 1e308, -1e-308, 0.0, 12.5}));
}
