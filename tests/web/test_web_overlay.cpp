// SPDX-License-Identifier: Apache-2.0
// The browser overlay played natively against a fake page: the JSON text, the
// payload of every screen, the calls the page receives, and the page's actions.

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "web/web_entry.h"
#include "platform/web_page.h"
#include "tests/support/engine_test_support.h"
#include "web/json_text.h"
#include "web/web_dom_overlay.h"
#include "tests/support/web_test_support.h"

using namespace engine_test;

namespace {

// The fake page's game, with a level played through by right answers.
struct OverlayGame : WebGame {
    // Plays the current level to its end with right answers.
    void finish_level() {
        for (int q = 0; q < TRIALS_PER_LEVEL; ++q) {
            for (int i = 0; i < h.correct_index(); ++i) h.press(SDLK_DOWN);
            h.press(SDLK_SPACE);
            h.frames(1);
            h.finish_feedback();
        }
    }

};

const char* const MENU_JSON =
    "{\"menuVisible\": true, \"hudVisible\": false, \"modalVisible\": false, \"blockPointer\": true, "
    "\"leftLines\": [], \"rightLines\": [], \"centerLine\": \"\", \"contentBlocks\": [], \"toastText\": \"\", "
    "\"modalKicker\": \"\", \"modalTitle\": \"\", \"modalBody\": \"\", \"modalLines\": [], "
    "\"primaryAction\": \"\", \"primaryLabel\": \"\", \"secondaryAction\": \"\", \"secondaryLabel\": \"\"}";

}  // namespace

TEST(WebJson, TextsAreAsciiWithEscapesAndNumbersShortest) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"a/b \"q\" \\", "\"a/b \\\"q\\\" \\\\\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"단계", "\"\\ub2e8\\uacc4\""},
        {"…", "\"\\u2026\""},
        {"\U0001F600", "\"\\ud83d\\ude00\""},
        {"\xff", "\"\\ufffd\""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json) << c.text;
    }
    EXPECT_EQ(json_fraction(1.25), "1.25");
    EXPECT_EQ(json_fraction(1.15), "1.15");
    EXPECT_EQ(json_fraction(0.1), "0.1");
    EXPECT_EQ(json_fraction(2.0), "2.0");
    EXPECT_EQ(json_fraction(1e-5), "1e-05");
    EXPECT_EQ(json_fraction(1e16), "1e+16");
    EXPECT_EQ(json_fraction(100.0), "100.0");
    EXPECT_EQ(json_fraction(-0.5), "-0.5");
    EXPECT_EQ(json_fraction(123.456), "123.456");
    EXPECT_EQ(json_fraction(0.0001), "0.0001");
    EXPECT_EQ(json_fraction(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(json_fraction(1.5e300), "1.5e+300");
    EXPECT_EQ(json_fraction(0.0), "0.0");
}

TEST(WebPayload, MenuTextIsExactAndSentOnce) {
    OverlayGame w;
    w.h.frames(3);
    ASSERT_EQ(w.page.states.size(), 1u);
    EXPECT_EQ(w.page.states[0], MENU_JSON);
    EXPECT_EQ(w.overlay->bridge._cache(), std::optional<std::string>(MENU_JSON));
}

TEST(WebPayload, EveryScreenOfTheGame) {
    OverlayGame w;
    // Playing: the top bar, the question's five text blocks, no toast.
    w.word("start");
    w.h.frames(1);
    StatePayload p = w.payload();
    EXPECT_FALSE(p.menuVisible);
    EXPECT_TRUE(p.hudVisible);
    EXPECT_FALSE(p.modalVisible);
    EXPECT_FALSE(p.blockPointer);
    EXPECT_EQ(p.leftLines, (std::vector<std::string>{"단계 1", "문항 1 / 5"}));
    EXPECT_EQ(p.centerLine, "이어질 뒷말을 골라 주세요.");
    EXPECT_EQ(p.rightLines, std::vector<std::string>{"점수 0"});
    ASSERT_EQ(p.contentBlocks.size(), 5u);
    EXPECT_EQ(p.contentBlocks[0].text, w.h.game->level_manager->get_current_trial()->prompt);
    EXPECT_EQ(p.toastText, "");
    const std::string json = w.page.states.back();
    EXPECT_NE(json.find("{\"x\": 188, \"y\": 158, \"w\": 1064, \"h\": 224, \"text\": "), std::string::npos);
    EXPECT_NE(json.find("\"fontSize\": 49, \"fontWeight\": 800, \"color\": \"#36322c\", \"paddingX\": 14, "
                        "\"paddingY\": 8, \"lineHeight\": 1.15}"),
              std::string::npos);

    // Feedback: the toast text.
    w.h.press(SDLK_SPACE);
    w.h.frames(1);
    p = w.payload();
    EXPECT_TRUE(p.hudVisible);
    EXPECT_TRUE(p.toastText == "맞았습니다." || p.toastText == "앞부분을 다시 읽어 보세요.");
    EXPECT_EQ(p.contentBlocks.size(), 5u);
    w.h.finish_feedback();

    // Level complete: the ROUND CLEAR dialog with the level's score.
    for (int q = 1; q < TRIALS_PER_LEVEL; ++q) {
        w.h.press(SDLK_SPACE);
        w.h.frames(1);
        w.h.finish_feedback();
    }
    ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    p = w.payload();
    const int score = w.h.game->level_manager->get_level_info().score;
    EXPECT_FALSE(p.hudVisible);
    EXPECT_TRUE(p.modalVisible);
    EXPECT_TRUE(p.blockPointer);
    EXPECT_TRUE(p.contentBlocks.empty());
    EXPECT_EQ(p.leftLines, std::vector<std::string>{});
    EXPECT_EQ(p.modalKicker, "ROUND CLEAR");
    EXPECT_EQ(p.modalTitle, "단계를 마쳤습니다");
    EXPECT_EQ(p.modalBody, "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.");
    EXPECT_EQ(p.modalLines, std::vector<std::string>{"이번 단계 점수 " + std::to_string(score) + " / 5"});
    EXPECT_EQ(p.primaryAction, "next");
    EXPECT_EQ(p.primaryLabel, "다음 단계");
    EXPECT_EQ(p.secondaryAction, "menu");
    EXPECT_EQ(p.secondaryLabel, "메인으로");

    // Game complete: the COMPLETE dialog with the game's totals.
    w.h.game->level_manager->next_level();
    w.h.game->start_level(TOTAL_LEVELS - 1);
    w.finish_level();
    ASSERT_EQ(w.h.game->state, GAME_STATES.GAME_COMPLETE);
    p = w.payload();
    EXPECT_EQ(p.modalKicker, "COMPLETE");
    EXPECT_EQ(p.modalTitle, "모든 단계를 마쳤습니다");
    EXPECT_EQ(p.modalBody, "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.");
    EXPECT_EQ(p.modalLines, std::vector<std::string>{"전체 점수 " + std::to_string(w.h.game->total_score) + " / " +
                                                     std::to_string(w.h.game->total_trials)});
    EXPECT_EQ(p.primaryAction, "menu");
    EXPECT_EQ(p.secondaryAction, "");

    // The guide: GUIDE, no lines.
    w.word("menu");
    w.h.frames(1);
    w.h.press(SDLK_i);
    w.h.frames(1);
    p = w.payload();
    EXPECT_EQ(p.modalKicker, "GUIDE");
    EXPECT_EQ(p.modalTitle, "게임 안내");
    EXPECT_EQ(p.modalBody, "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.");
    EXPECT_TRUE(p.modalLines.empty());
    EXPECT_EQ(p.primaryAction, "menu");
    EXPECT_EQ(p.primaryLabel, "메인으로");
    EXPECT_TRUE(p.blockPointer);
}

TEST(WebPayload, ScoreLineTravelsEscaped) {
    OverlayGame w;
    w.word("start");
    w.h.frames(1);
    w.h.game->level_manager->next_level();
    w.h.game->level_manager->next_level();
    w.h.game->start_level(2);
    for (int q = 0; q < TRIALS_PER_LEVEL; ++q) {
        const int target = q == 0 ? (w.h.correct_index() + 1) % 4 : w.h.correct_index();
        for (int i = 0; i < target; ++i) w.h.press(SDLK_DOWN);
        w.h.press(SDLK_SPACE);
        w.h.frames(1);
        w.h.finish_feedback();
    }
    EXPECT_NE(w.page.states.back().find("\"modalLines\": [\"\\uc774\\ubc88 \\ub2e8\\uacc4 \\uc810\\uc218 4 / 5\"]"),
              std::string::npos);
}

TEST(WebPayload, AToastCostsTwoCallsAndLasts59Frames) {
    OverlayGame w;
    w.word("start");
    w.h.frames(1);
    const std::size_t before = w.page.states.size();
    w.h.press(SDLK_SPACE);
    int toast_frames = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        w.h.frames(1);
        toast_frames += w.payload().toastText.empty() ? 0 : 1;
    }
    EXPECT_EQ(toast_frames, 59);
    EXPECT_EQ(w.page.states.size(), before + 2);  // shown, then taken away with the next question
    EXPECT_EQ(w.payload().leftLines.at(1), "문항 2 / 5");
}

TEST(WebBridge, LatePageFailingCallsAndNoPage) {
    OverlayGame w;
    w.page.present = false;
    w.h.frames(3);
    EXPECT_EQ(w.page.set_state_calls, 0);
    EXPECT_FALSE(w.overlay->bridge._cache().has_value());
    w.page.present = true;
    w.h.frames(1);
    ASSERT_EQ(w.page.states.size(), 1u);
    EXPECT_EQ(w.page.states[0], MENU_JSON);

    // Failing calls: the text is not handed over again; the game goes on.
    w.page.fail_calls(true);
    w.h.press(SDLK_SPACE);
    w.h.frames(3);
    EXPECT_EQ(w.page.set_state_calls, 2);
    EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING);
    w.page.fail_calls(false);
    w.h.press(SDLK_SPACE);  // the answer changes the text
    w.h.frames(1);
    EXPECT_EQ(w.page.set_state_calls, 3);
    EXPECT_EQ(w.page.states.size(), 2u);

    BrowserOverlayBridge none(nullptr);
    EXPECT_EQ(none.consume_action(), std::nullopt);
    none.focus();
    none.sync(StatePayload{});
    EXPECT_FALSE(none._cache().has_value());
}

TEST(WebBridge, ActionWordsAreNormalised) {
    auto word_for = [](std::optional<PageValue> value) {
        FakePage page;
        page.actions.push_back(std::move(value));
        BrowserOverlayBridge bridge(&page);
        return bridge.consume_action();
    };
    const std::optional<std::string> none;
    EXPECT_EQ(word_for(std::nullopt), none);
    EXPECT_EQ(word_for(PageValue(std::string())), none);
    EXPECT_EQ(word_for(PageValue(false)), none);
    EXPECT_EQ(word_for(PageValue(0.0)), none);
    EXPECT_EQ(word_for(PageValue(std::string("menu"))), "menu");
    EXPECT_EQ(word_for(PageValue(3.0)), "3");
    EXPECT_EQ(word_for(PageValue(1.5)), "1.5");
    EXPECT_EQ(word_for(PageValue(true)), "true");
}

TEST(WebActions, OneWordPerFrameAndOnlyWhereItCounts) {
    OverlayGame w;
    // "start" then "next": the game starts, then "next" does nothing.
    w.word("start");
    w.word("next");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(w.page.focus_calls, 1);
    w.h.frames(1);
    EXPECT_TRUE(w.page.actions.empty());
    EXPECT_EQ(w.page.focus_calls, 1);
    // While playing or in feedback, "start", "menu" and "restart" do nothing.
    for (const char* word : {"start", "menu", "restart", "bogus"}) {
        w.act(word);
        w.h.frames(1);
        EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING) << word;
    }
    w.h.press(SDLK_SPACE);
    w.h.frames(1);
    w.word("menu");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(w.page.focus_calls, 1);
    EXPECT_TRUE(w.h.rows().empty());
}

TEST(WebActions, NextAndMenuFromTheDialogs) {
    OverlayGame w;
    w.word("start");
    w.h.frames(1);
    w.h.game->total_score = 7;  // counted in the last game
    w.h.game->level_manager->next_level();
    w.h.game->level_manager->next_level();
    w.h.game->start_level(2);
    w.finish_level();
    ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    // "next" after level 3: level 4 at question 1, score 0, the session goes on.
    w.word("next");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->level_manager->get_level_info(), (LevelInfo{4, 1, 5, 0}));
    EXPECT_TRUE(w.h.rows().empty());
    // "menu" on level complete: the session's row, stopped; empty summary lines.
    w.finish_level();
    w.word("menu");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    EXPECT_TRUE(w.h.game->summary_lines.empty());
    ASSERT_EQ(w.h.rows().size(), 1u);
    EXPECT_EQ(status_of(w.h.rows()[0]), "stopped");
    // A new game from "start" counts from zero; "menu" on game complete adds no row.
    w.word("start");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->total_score, 0);
    EXPECT_EQ(w.h.game->total_trials, 0);
    w.h.game->level_manager->next_level();
    w.h.game->start_level(TOTAL_LEVELS - 1);
    w.finish_level();
    ASSERT_EQ(w.h.game->state, GAME_STATES.GAME_COMPLETE);
    EXPECT_EQ(w.payload().modalLines, std::vector<std::string>{"전체 점수 5 / 5"});
    ASSERT_EQ(w.h.rows().size(), 2u);
    EXPECT_EQ(status_of(w.h.rows()[1]), "completed");
    w.word("menu");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    EXPECT_EQ(w.h.rows().size(), 2u);
    // The guide's "menu": back to the menu, no row.
    w.h.press(SDLK_i);
    w.h.frames(1);
    w.h.game->license_scroll_offset = 4;
    w.word("menu");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    EXPECT_EQ(w.h.game->license_scroll_offset, 0);
    EXPECT_EQ(w.h.rows().size(), 2u);
}

// The page's "그만하기" (after its question) sends "stop": in a running level it
// does what Escape does, a stopped row for the answers given, then the menu; on
// the menu, the dialogs and the guide it does nothing.
TEST(WebActions, TheStopWordLeavesARunningLevelAsEscapeDoes) {
    for (const bool in_feedback : {false, true}) {
        for (const bool by_escape : {false, true}) {
            OverlayGame w;
            w.word("start");
            w.h.frames(1);
            w.h.press(SDLK_SPACE);
            w.h.frames(1);
            if (!in_feedback) w.h.frames(80);
            ASSERT_EQ(w.h.game->state, in_feedback ? GAME_STATES.FEEDBACK : GAME_STATES.PLAYING);
            const int focus_before = w.page.focus_calls;
            if (by_escape) w.h.press(SDLK_ESCAPE);
            else w.word("stop");
            w.h.frames(1);
            EXPECT_EQ(w.h.game->state, GAME_STATES.MENU) << in_feedback << by_escape;
            EXPECT_EQ(w.h.game->feedback_timer, 0);
            ASSERT_EQ(w.h.rows().size(), 1u);
            EXPECT_EQ(status_of(w.h.rows()[0]), "stopped");
            EXPECT_EQ(w.page.focus_calls, focus_before + (by_escape ? 0 : 1));
            EXPECT_EQ(w.payload().toastText, "");
        }
    }
    OverlayGame w;
    w.h.frames(1);
    w.word("stop");  // on the menu
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    w.word("start");
    w.h.frames(1);
    w.finish_level();
    ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    w.word("stop");  // the level summary has its own "메인으로"
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    EXPECT_TRUE(w.h.rows().empty());
}

TEST(WebActions, FingerPressesGoThroughThePagesCanvasBox) {
    OverlayGame w;
    w.word("start");
    w.h.frames(1);
    // The canvas shown at half size at (100, 50); the page's pointer over option 2.
    const Rect& r = w.h.game->option_rects[2];
    w.page.metrics = CanvasMetrics{100, 50, 720, 450, 100 + r.centerx() / 2.0, 50 + r.centery() / 2.0, 1280, 800};
    w.h.push(finger_event(0.01f, 0.01f));  // where SDL thinks the finger is does not matter
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(w.h.game->level_manager->get_level_info().score, w.h.correct_index() == 2 ? 1 : 0);
}

namespace {

// Browser options whose levels draw on the caller's generator: two games given
// equally seeded generators ask the same questions.
HarnessOptions seeded_levels(Rng& rng) {
    HarnessOptions o = HarnessOptions::browser();
    o.levels = [&rng] { return std::make_unique<LevelManager>(ProverbBank::standard(), rng); };
    return o;
}

}  // namespace

// The page may draw the endings itself and send "answer N" (N from 1) for the one
// pressed: that must count exactly as a tap on that option of the canvas does.
TEST(WebActions, AnAnswerWordIsATapOnThatEnding) {
    for (int ending = 1; ending <= 4; ++ending) {
        SCOPED_TRACE("answer " + std::to_string(ending));
        Rng word_rng(7 + ending), tap_rng(7 + ending);
        WebGame by_word(seeded_levels(word_rng)), by_tap(seeded_levels(tap_rng));
        for (WebGame* g : {&by_word, &by_tap}) {
            g->page.actions.push_back(PageValue(std::string("start")));
            g->h.frames(1);
            g->h.press(SDLK_DOWN);  // the ring elsewhere first
            g->h.press(SDLK_DOWN);
            g->h.frames(1);
        }
        by_word.word("answer " + std::to_string(ending));
        const Rect& r = by_tap.h.game->option_rects[static_cast<std::size_t>(ending - 1)];
        by_tap.h.push(finger_event((r.centerx() + 0.5f) / 1440.0f, (r.centery() + 0.5f) / 900.0f));
        // Frame by frame through the message to the next question: the same state
        // object, focus, counts and countdown.
        for (int frame = 1; frame <= 61; ++frame) {
            by_word.h.frames(1);
            by_tap.h.frames(1);
            ASSERT_EQ(by_word.page.states, by_tap.page.states) << "frame " << frame;
            ASSERT_EQ(by_word.h.game->state, by_tap.h.game->state) << "frame " << frame;
            ASSERT_EQ(by_word.h.game->keyboard_focus_index, by_tap.h.game->keyboard_focus_index);
            ASSERT_EQ(by_word.h.game->feedback_timer, by_tap.h.game->feedback_timer);
            if (frame == 1) {
                EXPECT_EQ(by_word.h.game->state, GAME_STATES.FEEDBACK);
                EXPECT_EQ(by_word.h.game->keyboard_focus_index, 2);  // where the arrows left it
            }
        }
        EXPECT_EQ(by_word.h.game->state, GAME_STATES.PLAYING);
        EXPECT_EQ(by_word.h.game->total_trials, 1);
        EXPECT_EQ(by_word.h.game->total_score, by_tap.h.game->total_score);
        EXPECT_EQ(by_word.h.game->level_manager->get_level_info().question, 2);
        EXPECT_EQ(by_word.page.focus_calls, by_tap.page.focus_calls + 1);  // the handled word focuses
        for (WebGame* g : {&by_word, &by_tap}) {
            g->h.press(SDLK_ESCAPE);
            g->h.frames(1);
        }
        EXPECT_EQ(by_word.h.rows(), by_tap.h.rows());
        ASSERT_EQ(by_word.h.rows().size(), 1u);
    }
}

TEST(WebActions, AnswerWordsCountOnlyOnAQuestionAndOnlyWhenWellFormed) {
    OverlayGame w;
    // On the menu an answer must not start a game, as a tap there would.
    w.word("answer 1");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    w.word("start");
    w.h.frames(1);
    const int focus_calls = w.page.focus_calls;
    for (const char* word : {"answer 0", "answer 5", "answer 10", "answer -1", "answer", "answer ", "answer 1x",
                             "answer  1", "Answer 1", "answer 01", "answer 999", "answer1"}) {
        w.word(word);
        w.h.frames(1);
        EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING) << word;
    }
    EXPECT_EQ(w.page.focus_calls, focus_calls);
    EXPECT_EQ(w.h.game->total_trials, 0);
    // During the message a second answer is ignored, as a second tap is.
    w.word("answer 2");
    w.h.frames(1);
    ASSERT_EQ(w.h.game->state, GAME_STATES.FEEDBACK);
    w.word("answer 3");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->total_trials, 1);
    EXPECT_EQ(w.h.game->keyboard_focus_index, 0);  // the ring stays where it was
    EXPECT_EQ(w.page.focus_calls, focus_calls + 1);
    // On the level summary an answer does not go on to the next level.
    w.h.finish_feedback();
    for (int q = 1; q < TRIALS_PER_LEVEL; ++q) {
        w.word("answer 4");
        w.h.frames(1);
        w.h.finish_feedback();
    }
    ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    w.word("answer 1");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    EXPECT_EQ(w.h.game->total_trials, TRIALS_PER_LEVEL);
}

TEST(WebActions, TheGuideWordOpensTheGuideFromTheMenuOnly) {
    OverlayGame w;
    w.h.frames(1);
    w.word("guide");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.LICENSE);
    EXPECT_EQ(w.payload().modalKicker, "GUIDE");
    EXPECT_EQ(w.page.focus_calls, 1);
    w.word("guide");  // already open: nothing
    w.h.frames(1);
    EXPECT_EQ(w.page.focus_calls, 1);
    w.word("menu");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    // While playing the word does nothing; no session row comes of it either.
    w.word("start");
    w.h.frames(1);
    w.word("guide");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING);
    EXPECT_TRUE(w.h.rows().empty());
}

TEST(WebOverlay, OutsideTheBrowserTheGameStaysAsItIs) {
    FakePage page;
    HarnessOptions o;
    o.page = &page;
    Harness<> h(o);
    EXPECT_EQ(apply_web_dom_overlay(*h.game, "kelvory_28"), nullptr);
    EXPECT_EQ(h.game->frame_adapter(), nullptr);
    h.frames(2);
    EXPECT_EQ(page.set_state_calls, 0);
    ASSERT_FALSE(h.calls.empty());
    EXPECT_EQ(h.calls.back().name, "menu");  // the renderer still draws its own menu
}

TEST(WebEntryLoop, CloseEndsAfterThatFrameAndFailuresPassOnAfterTheCleanUp) {
    {
        OverlayGame w;
        w.word("start");
        w.h.push(quit_event());
        int yields = 0, shutdowns = 0;
        WebEntry entry;
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        entry.yield = [&] { ++yields; };
        entry.shut_down_display = [&] { ++shutdowns; };
        run_web(entry);
        EXPECT_EQ(yields, 1);
        EXPECT_EQ(shutdowns, 1);
        // The page's "start" of that frame opened a game; the clean-up finished it.
        ASSERT_EQ(w.h.rows().size(), 1u);
        EXPECT_EQ(status_of(w.h.rows()[0]), "stopped");
    }
    {
        OverlayGame w;
        w.word("start");
        int shutdowns = 0;
        WebEntry entry;
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        int frames = 0;
        entry.yield = [&] {
            if (++frames == 3) throw std::runtime_error("the page went away");
        };
        entry.shut_down_display = [&] { ++shutdowns; };
        EXPECT_THROW(run_web(entry), std::runtime_error);
        EXPECT_EQ(shutdowns, 1);
        ASSERT_EQ(w.h.rows().size(), 1u);
        EXPECT_EQ(status_of(w.h.rows()[0]), "stopped");
    }
}

// The loop rests (waits for input instead of running frames) only after a frame that
// had no input and no page action, with no countdown running, the same picture as
// the frame before and the page holding its state; every other frame waits its share.
TEST(WebEntryLoop, TheClockRestsOnlyWhenNoFrameCouldChangeAnythingBeforeInputComes) {
    struct WaitLog final : FrameClock {
        std::string* log;
        explicit WaitLog(std::string* l) : log(l) {}
        void tick(int fps) override { *log += fps == 60 ? 't' : '?'; }
        void rest(int fps) override { *log += fps == 60 ? 'r' : '?'; }
    };
    struct Case {
        const char* name;
        bool page_ui;
        std::string expected;  // one letter a frame: t a frame's share, r a rest
    };
    const std::string played = "trr" + std::string(23, 't') + "rrrr" + "t" + "rr" + std::string(60, 't') +
                               std::string(22, 't') + "rrrrrt";
    const Case cases[] = {
        // 1 menu drawn, 2-3 kept, 4 "start" taken, 5-26 the question's press guard
        // runs (its frames keep the frame rate), 27-30 kept, 31 a word that changes
        // nothing ("next" on a question) is taken, 32-33 kept, 34 Space answers, 35-92
        // the message counts down, 93 the next question, 94-115 its guard, 116-120
        // kept, 121 the window closes.
        {"a page", true, played},
        // Until a page is there to take the state, every frame tries to hand it over.
        {"no page yet", false, std::string(played.size(), 't')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGame w;
        w.page.present = c.page_ui;
        std::string waits;
        w.h.game->clock = std::make_unique<WaitLog>(&waits);
        WebEntry entry;
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        int frame = 0;
        entry.yield = [&] {
            ++frame;
            if (frame == 3) w.word("start");
            if (frame == 3 && !c.page_ui) w.h.push(key_event(SDLK_SPACE));  // starts the game from the menu
            if (frame == 30) w.word("next");
            if (frame == 33) w.h.push(key_event(SDLK_SPACE));
            if (frame == 120) w.h.push(quit_event());
        };
        run_web(entry);
        EXPECT_EQ(waits, c.expected);
    }
}

TEST(WebEntryStorage, TheLogFolderIsLoadedFirstAndSavedAfterEveryRowItKeeps) {
    struct Case {
        FakeStorage::Load load;
        int saves;  // after the one row of the clean-up
    };
    for (const Case c : {Case{FakeStorage::Load::keeps, 1}, Case{FakeStorage::Load::keeps_nothing, 0},
                         Case{FakeStorage::Load::throws, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.load));
        OverlayGame w;
        w.word("start");
        w.h.push(quit_event());
        FakeStorage storage;
        storage.load_result = c.load;
        int yields = 0;
        int yields_at_load = -1;
        storage.on_load = [&] { yields_at_load = yields; };
        const fs::path log_dir = w.h.game->session_logger.log_dir;
        WebEntry entry;
        entry.storage = &storage;
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        entry.yield = [&] { ++yields; };
        run_web(entry);
        EXPECT_EQ(storage.loads, 1);
        EXPECT_EQ(storage.folder, log_dir);
        EXPECT_EQ(yields_at_load, 0) << "loaded before the first frame";
        // The page's "start" opened a session; the clean-up wrote its row, which
        // only a storage that loaded asks to save. The row is there either way.
        ASSERT_EQ(w.h.rows().size(), 1u);
        EXPECT_EQ(storage.saves, c.saves);
    }
}

// A storage that keeps the log also keeps the game in play: a journal row at the
// start and after every answer (its counts so far, "stopped"), the finished row
// itself last, which the save of that row then removes. A storage that keeps
// nothing gets no journal.
TEST(WebEntryStorage, TheGameInPlayIsJournalledAfterEveryAnswer) {
    for (const FakeStorage::Load load : {FakeStorage::Load::keeps, FakeStorage::Load::keeps_nothing}) {
        SCOPED_TRACE(static_cast<int>(load));
        OverlayGame w;
        FakeStorage storage;
        storage.load_result = load;
        int frames = 0;
        WebEntry entry;
        entry.storage = &storage;
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        entry.yield = [&] {
            ++frames;
            if (frames == 1) w.word("start");
            if (frames == 3 + PRESS_GUARD_FRAMES) w.word("answer 1");  // once she has read it
            if (frames == 200) w.word("answer 2");
            if (frames == 400) w.h.press(SDLK_ESCAPE);
            if (frames == 402) w.h.push(quit_event());
        };
        run_web(entry);
        ASSERT_EQ(w.h.rows().size(), 1u);
        if (load != FakeStorage::Load::keeps) {
            EXPECT_TRUE(storage.journals.empty());
            continue;
        }
        ASSERT_GE(storage.journals.size(), 4u);
        auto counts = [](const std::string& row) {
            const auto f = session_test::split_fields(row.substr(0, row.size() - 2));
            return f.at(1) + " " + std::to_string(std::stoi(f.at(7)) + std::stoi(f.at(8)));
        };
        EXPECT_EQ(counts(storage.journals.front()), "stopped 0");
        EXPECT_EQ(counts(storage.journals.at(storage.journals.size() - 2)), "stopped 2");
        EXPECT_EQ(storage.journals.back(), w.h.rows().at(0) + "\r\n");
        EXPECT_EQ(storage.saves, 1);
    }
}

// A page that goes away mid-game (the tab closed or reloaded) gets no further
// frame: what the entry hands it finishes the open session at once, as "stopped",
// and saves that row; once the game is gone it does nothing.
TEST(WebEntryStorage, APageThatGoesAwayMidGameKeepsItsStoppedRow) {
    OverlayGame w;
    w.word("start");
    FakeStorage storage;
    std::function<void()> closing;
    int handed = 0;
    int frames = 0;
    WebEntry entry;
    entry.storage = &storage;
    entry.on_page_closing = [&](std::function<void()> action) {
        ++handed;
        closing = std::move(action);
    };
    entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
    entry.yield = [&] {
        if (++frames != 3) return;
        // Between two frames, with a question on the screen, the page is closing.
        ASSERT_TRUE(closing);
        closing();
        EXPECT_EQ(w.h.rows().size(), 1u);
        EXPECT_EQ(status_of(w.h.rows().at(0)), "stopped");
        EXPECT_EQ(storage.saves, 1);
        closing();  // a second call finds no open session
        EXPECT_EQ(w.h.rows().size(), 1u);
        w.h.push(quit_event());
    };
    run_web(entry);
    EXPECT_EQ(handed, 2) << "handed the action, then an empty one";
    EXPECT_FALSE(closing);
    EXPECT_EQ(w.h.rows().size(), 1u) << "the clean-up adds no second row";
    EXPECT_EQ(storage.saves, 1);
}

// A page that went away (its game finished as "stopped") and is shown again from
// the back-forward cache: a game in play goes back to the menu, so no answer is
// counted outside a session and no level opens a second one; the menu and the
// guide stay. The next game then writes its own row.
TEST(WebEntryStorage, APageBackFromTheCacheReturnsAGameInPlayToTheMenu) {
    enum class Then { question, message, summary, menu, guide };
    struct Case {
        const char* what;
        Then where;
        std::string_view state_after;
        std::size_t rows_after;  // once left and restored
    };
    const Case cases[] = {
        {"a question", Then::question, GAME_STATES.MENU, 1},
        {"an answer's message", Then::message, GAME_STATES.MENU, 1},
        {"a level's summary", Then::summary, GAME_STATES.MENU, 1},
        {"the menu", Then::menu, GAME_STATES.MENU, 0},
        {"the guide", Then::guide, GAME_STATES.LICENSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayGame w;
        ChoiceGame& game = *w.h.game;
        if (c.where == Then::guide) w.h.press(SDLK_i);
        if (c.where != Then::menu && c.where != Then::guide) w.word("start");
        w.h.frames(1);
        if (c.where == Then::summary) w.finish_level();
        if (c.where == Then::message) {
            w.h.press(SDLK_SPACE);
            w.h.frames(1);
        }
        const std::string before(game.state);
        std::function<void()> closing, restored;
        int frames = 0;
        WebEntry entry;
        entry.on_page_closing = [&](std::function<void()> a) { closing = std::move(a); };
        entry.on_page_restored = [&](std::function<void()> a) { restored = std::move(a); };
        entry.make_game = [&] { return std::unique_ptr<ChoiceGame>(std::move(w.h.game)); };
        entry.yield = [&] {
            if (++frames == 1) {
                EXPECT_EQ(game.state, before);
                ASSERT_TRUE(closing && restored);
                closing();  // pagehide into the cache
                restored(); // pageshow from it
                EXPECT_EQ(game.state, c.state_after);
                EXPECT_EQ(w.h.rows().size(), c.rows_after);
                EXPECT_EQ(game.feedback_timer, 0);
                restored();  // twice changes nothing
                EXPECT_EQ(w.h.rows().size(), c.rows_after);
                if (c.where == Then::guide) return w.h.push(quit_event());
            } else if (frames == 1 + PRESS_GUARD_FRAMES) {
                // A press on the menu, once she has seen it, starts a new game;
                // Escape leaves it.
                w.h.press(SDLK_SPACE);
            } else if (frames == 2 + PRESS_GUARD_FRAMES) {
                EXPECT_EQ(game.state, GAME_STATES.PLAYING);
                w.h.press(SDLK_ESCAPE);
                w.h.push(quit_event());
            }
        };
        run_web(entry);
        EXPECT_FALSE(restored) << "emptied when the game is gone";
        const auto rows = w.h.rows();
        ASSERT_EQ(rows.size(), c.rows_after + (c.where == Then::guide ? 0 : 1));
        for (const auto& r : rows) EXPECT_EQ(status_of(r), "stopped");
    }
}

TEST(WebEntryStorage, NothingAsksForStorageOutsideTheBrowserBuild) {
    EXPECT_EQ(browser_storage(), nullptr);
    EXPECT_FALSE(SessionLogger::default_options().after_rows_written);
}

TEST(WebEntryStorage, EachFinishedSessionAsksForOneSave) {
    OverlayGame w;
    int saves = 0;
    w.h.game->session_logger.set_after_rows_written([&] { ++saves; });  // as the entry does
    w.word("start");
    w.h.frames(1);
    w.finish_level();
    ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    EXPECT_EQ(saves, 0);
    w.word("menu");  // the page's button on the level summary
    w.h.frames(1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(w.h.rows().size(), 1u);
    w.word("start");
    w.h.frames(1);
    w.h.press(SDLK_ESCAPE);
    w.h.frames(3);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(w.h.rows().size(), 2u);
}

// A double tap on the level dialog's "다음 단계": the first tap's word starts the next
// level, the second tap lands on the new question (on the page's own ending, or on
// the canvas) 9, 15 or 21 frames (150, 250, 350 ms) later and answers nothing; one
// after the guard answers. A dialog's word within its own guard is dropped, not kept
// for later, and focuses nothing.
TEST(WebActions, ASecondTapAfterNextDoesNotAnswerTheNewQuestion) {
    for (const bool page_ending : {true, false}) {
        for (const int gap : {1, 9, 15, 21, PRESS_GUARD_FRAMES}) {
            SCOPED_TRACE(std::string(page_ending ? "the page's ending" : "the canvas") + ", " + std::to_string(gap) +
                         " frames after the question");
            OverlayGame w;
            w.word("start");
            w.h.frames(1);
            w.finish_level();
            ASSERT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
            w.word("next");
            w.h.frames(1);
            ASSERT_EQ(w.h.game->level_manager->get_level_info(), (LevelInfo{2, 1, 5, 0}));
            const int focus_calls = w.page.focus_calls;
            w.h.frames(gap - 1);
            const Rect& r = w.h.game->option_rects.at(2);
            if (page_ending) w.act_at_once(PageValue(std::string("answer 3")));
            else w.h.push_at_once(finger_event((r.centerx() + 0.5f) / 1440.0f, (r.centery() + 0.5f) / 900.0f));
            w.h.frames(1);
            const bool answered = gap >= PRESS_GUARD_FRAMES;
            EXPECT_EQ(w.h.game->state, answered ? GAME_STATES.FEEDBACK : GAME_STATES.PLAYING);
            EXPECT_EQ(w.h.game->total_trials, TRIALS_PER_LEVEL + (answered ? 1 : 0));
            EXPECT_EQ(w.page.focus_calls, focus_calls + (answered && page_ending ? 1 : 0));
        }
    }

    OverlayGame w;
    w.word("start");
    w.h.frames(1);
    w.finish_level();
    // The dialog's buttons within its guard: dropped, and the dialog stays.
    for (const char* word : {"next", "menu"}) {
        w.act_at_once(PageValue(std::string(word)));
        w.h.frames(1);
        EXPECT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE) << word;
    }
    EXPECT_TRUE(w.page.actions.empty());
    w.h.frames(PRESS_GUARD_FRAMES);
    EXPECT_EQ(w.h.game->state, GAME_STATES.LEVEL_COMPLETE);
    w.act_at_once(PageValue(std::string("menu")));
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    ASSERT_EQ(w.h.rows().size(), 1u);
    const auto f = session_test::split_fields(w.h.rows()[0]);
    EXPECT_EQ(std::stoi(f.at(7)) + std::stoi(f.at(8)), TRIALS_PER_LEVEL);
}
