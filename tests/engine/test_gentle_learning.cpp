// SPDX-License-Identifier: Apache-2.0
// "천천히 배우기", the gentle way to learn: off until the player turns it on, kept
// between runs. On, the answer's message waits for "다음" (Space, Return, its button
// or the page's word) and shows the right ending and the whole proverb; off, the
// message counts down exactly as it always has. The session row counts alike.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "engine/player_settings.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/strict_json.h"
#include "tests/support/surface_test_support.h"
#include "tests/support/web_test_support.h"
#include "web/web_dom_overlay.h"

using namespace engine_test;
using boramsol::test_support::pixel;

namespace {

Uint32 rgb(Color c) { return (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) | c.b; }

// Moves the ring onto option `target` and answers it with Space (the frame of the
// answer is run).
void answer_with_space(Harness<>& h, int target) {
    for (int i = 0; i < 3; ++i) h.press(SDLK_UP);
    for (int i = 0; i < target; ++i) h.press(SDLK_DOWN);
    h.press(SDLK_SPACE);
    h.frames(1);
}

// One word for the page to hand over (kept out of line: GCC 12 inlining the
// optional variant's copy sees an uninitialised member that is not there).
[[gnu::noinline]] void say(WebGame& w, const std::string& word) {
    w.page.actions.emplace_back(std::in_place, std::in_place_type<std::string>, word);
}

int wrong_index(const Harness<>& h) { return (h.correct_index() + 1) % 4; }

// Frames from the answer (the first) until the next question shows, at most `limit`.
int frames_until_next_question(Harness<>& h, int limit) {
    int n = 1;
    while (h.game->state == GAME_STATES.FEEDBACK && n < limit) {
        h.frames(1);
        ++n;
    }
    return n;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The session row's counters: correct_actions, wrong_actions, score.
std::vector<std::string> counts_of(const std::string& row) {
    const auto f = session_test::split_fields(row);
    return {f.at(7), f.at(8), f.at(11)};
}

}  // namespace

TEST(GentleLearning, OffTheMessageCountsDownAsAlwaysAndOnItWaitsForNext) {
    struct Case {
        bool web;
        int countdown;  // frames from the answer to the next question, when off
    };
    for (const Case c : {Case{false, 72}, Case{true, 60}}) {
        SCOPED_TRACE(c.web ? "browser" : "desktop");
        std::vector<std::vector<std::string>> counts;
        for (const bool gentle : {false, true}) {
            Harness<> h(HarnessOptions::browser(c.web));
            EXPECT_FALSE(h.game->gentle_learning);  // off until chosen
            h.game->set_gentle_learning(gentle);
            h.press(SDLK_SPACE);
            h.frames(1);
            // A wrong and a right answer, then Escape: one row.
            for (const bool right : {false, true}) {
                answer_with_space(h, right ? h.correct_index() : wrong_index(h));
                ASSERT_EQ(h.game->state, GAME_STATES.FEEDBACK);
                if (!gentle) {
                    EXPECT_EQ(frames_until_next_question(h, 200), c.countdown);
                    continue;
                }
                // No time limit: 10,000 frames later the message is still there (the
                // frames' timer steps, most of them without the drawing, for speed).
                for (int i = 0; i < 9999; ++i) h.game->update();
                h.frames(1);
                EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
                EXPECT_EQ(h.game->feedback_timer, c.countdown);
                EXPECT_TRUE(h.game->answer_waits());
                const int question = h.game->level_manager->get_level_info().question;
                h.press(right ? SDLK_RETURN : SDLK_SPACE);
                h.frames(1);
                // The same frame shows the next question, without the message.
                EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
                EXPECT_EQ(h.game->level_manager->get_level_info().question, question + 1);
                EXPECT_EQ(h.game->feedback_timer, 0);
                EXPECT_EQ(h.game->keyboard_focus_index, 0);
            }
            h.press(SDLK_ESCAPE);
            h.frames(1);
            ASSERT_EQ(h.rows().size(), 1u);
            EXPECT_EQ(status_of(h.rows()[0]), "stopped");
            counts.push_back(counts_of(h.rows()[0]));
        }
        EXPECT_EQ(counts[0], (std::vector<std::string>{"1", "1", "1"}));
        EXPECT_EQ(counts[1], counts[0]);
    }
}

TEST(GentleLearning, NextCountsOnlyAfterItsGuardAndOnlyOnItsButton) {
    Harness<> h;
    h.game->set_gentle_learning(true);
    h.press(SDLK_SPACE);
    h.frames(1);
    answer_with_space(h, wrong_index(h));
    // A second Space of the same hands (in the answer's frame or just after) and a
    // press off the button leave the message where it is.
    h.press(SDLK_SPACE);
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_FALSE(h.game->at_rest());
    h.frames(ChoiceGame::GENTLE_NEXT_GUARD_FRAMES);
    h.push(click_event(5, 5));
    const Rect& first = h.game->option_rects.at(0);
    h.push(click_event(first.centerx(), first.centery()));
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.FEEDBACK);
    EXPECT_EQ(h.game->total_trials, 1);
    // The game rests while it waits, once the guard has passed: nothing counts down.
    h.game->set_reuse_with_replaced_drawings(true);
    h.frames(2);
    EXPECT_TRUE(h.game->at_rest());
    const Rect next = h.game->gentle_next_rect();
    h.push(click_event(next.centerx(), next.centery()));
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    EXPECT_EQ(h.game->level_manager->get_level_info().question, 2);

    // A finger on the button does the same; Escape leaves a waiting message at once.
    answer_with_space(h, h.correct_index());
    h.frames(ChoiceGame::GENTLE_NEXT_GUARD_FRAMES);
    h.push(finger_event((next.centerx() + 0.5f) / 1440.0f, (next.centery() + 0.5f) / 900.0f));
    h.frames(1);
    EXPECT_EQ(h.game->level_manager->get_level_info().question, 3);
    answer_with_space(h, h.correct_index());
    h.press(SDLK_ESCAPE);
    h.frames(1);
    EXPECT_EQ(h.game->state, GAME_STATES.MENU);
    EXPECT_FALSE(h.game->answer_waits());
    ASSERT_EQ(h.rows().size(), 1u);
    EXPECT_EQ(counts_of(h.rows()[0]), (std::vector<std::string>{"2", "1", "2"}));
}

TEST(GentleLearning, AWrongAnswerShowsTheWholeProverbTheRightEndingAndHers) {
    Harness<> h;
    h.game->set_gentle_learning(true);
    h.press(SDLK_SPACE);
    h.frames(1);
    const Trial trial = *h.game->level_manager->get_current_trial();
    const int right = h.correct_index();
    const int chosen = wrong_index(h);
    h.calls.clear();
    answer_with_space(h, chosen);
    EXPECT_EQ(h.game->feedback_proverb, trial.head + " " + trial.answer);
    EXPECT_EQ(h.game->feedback_right_index, right);
    EXPECT_EQ(h.game->feedback_chosen_index, chosen);
    EXPECT_EQ(h.game->feedback_text, "앞부분을 다시 읽어 보세요.");

    // On the desktop the message is in the board, not in the toast at the bottom, and
    // the top bar says how to go on.
    for (const DrawCall& call : h.calls) EXPECT_NE(call.name, "feedback");
    ASSERT_FALSE(h.calls.empty());
    EXPECT_EQ(h.calls.back().name, "top_bar");
    EXPECT_EQ(h.calls.back().text, "다 보셨으면 '다음'을 누르세요.");

    // The marks: the right ending's outline in the right answer's colour, hers in
    // the wrong answer's; the board outlined in the message's colour.
    const SDL_Surface* s = h.memory->surface();
    const Rect& r = h.game->option_rects.at(static_cast<std::size_t>(right));
    const Rect& c = h.game->option_rects.at(static_cast<std::size_t>(chosen));
    EXPECT_EQ(pixel(s, r.x + 2, r.centery()), rgb(COLORS.SUCCESS));
    EXPECT_EQ(pixel(s, c.x + 2, c.centery()), rgb(COLORS.ERROR));
    const Rect& other = h.game->option_rects.at(static_cast<std::size_t>((chosen + 1) % 4 == right ? (chosen + 2) % 4
                                                                                                 : (chosen + 1) % 4));
    EXPECT_EQ(pixel(s, other.x + 1, other.centery()), rgb(COLORS.PANEL_BORDER));
    EXPECT_EQ(pixel(s, h.game->board_rect.x + 1, h.game->board_rect.centery()), rgb(COLORS.ERROR));
    const Rect next = h.game->gentle_next_rect();
    EXPECT_TRUE(h.game->board_rect.contains({next.x, next.y}));
    EXPECT_TRUE(h.game->board_rect.contains({next.right() - 1, next.bottom() - 1}));

    // A right answer marks only the one she chose, as right.
    h.frames(ChoiceGame::GENTLE_NEXT_GUARD_FRAMES);
    h.press(SDLK_SPACE);
    h.frames(1);
    answer_with_space(h, h.correct_index());
    const Rect& mine = h.game->option_rects.at(static_cast<std::size_t>(h.correct_index()));
    EXPECT_EQ(pixel(h.memory->surface(), mine.x + 2, mine.centery()), rgb(COLORS.SUCCESS));
    EXPECT_EQ(pixel(h.memory->surface(), h.game->board_rect.x + 1, h.game->board_rect.centery()),
              rgb(COLORS.SUCCESS));
}

TEST(GentleLearning, ThePageTurnsItOnAndGetsTheAnswerWithTheMessage) {
    WebGame w;
    w.h.frames(1);
    const std::string menu_off = w.page.states.back();
    say(w, "gentle on");
    w.h.frames(1);
    EXPECT_TRUE(w.h.game->gentle_learning);
    EXPECT_EQ(w.h.game->state, GAME_STATES.MENU);
    EXPECT_EQ(w.page.focus_calls, 0);  // the page's button keeps the focus
    w.h.frames(1);
    EXPECT_EQ(w.page.states.back(), menu_off);  // the menu's state object is the same

    say(w, "start");
    w.h.frames(1 + PRESS_GUARD_FRAMES);  // she reads the question before she answers
    const Trial trial = *w.h.game->level_manager->get_current_trial();
    const int right = w.h.correct_index();
    const int chosen = (right + 2) % 4;
    say(w, "answer " + std::to_string(chosen + 1));
    w.h.frames(1);
    ASSERT_TRUE(w.h.game->answer_waits());
    const StatePayload p = w.payload();
    EXPECT_EQ(p.toastText, "앞부분을 다시 읽어 보세요.");
    ASSERT_TRUE(p.answer.has_value());
    EXPECT_EQ(p.answer->proverb, trial.head + " " + trial.answer);
    EXPECT_EQ(p.answer->rightIndex, right);
    EXPECT_EQ(p.answer->chosenIndex, chosen);
    EXPECT_EQ(p.answer->rightLabel, "맞는 답");
    EXPECT_EQ(p.answer->chosenLabel, "고르신 답");
    EXPECT_EQ(p.answer->continueLabel, "다음");
    EXPECT_EQ(p.answer->continueAction, "continue");
    // The prompt and the endings come first as always; the two tags after them.
    ASSERT_EQ(p.contentBlocks.size(), 7u);
    EXPECT_EQ(p.contentBlocks[0].text, trial.prompt);
    EXPECT_EQ(p.contentBlocks[5].text, "맞는 답");
    EXPECT_EQ(p.contentBlocks[6].text, "고르신 답");
    // The JSON text: the 17 members, then the answer.
    const std::string json = w.page.states.back();
    EXPECT_NE(json.find("\"secondaryLabel\": \"\", \"answer\": {\"proverb\": "), std::string::npos) << json;
    const strict_json::Json parsed = strict_json::JsonReader(json).read();
    ASSERT_EQ(parsed.keys.size(), 18u);
    EXPECT_EQ(parsed.keys.back(), "answer");
    EXPECT_EQ(parsed.at("answer").at("rightIndex").text, std::to_string(right));

    // "continue" goes on once the guard has passed; the next message counts down
    // again once the page turns it off.
    say(w, "continue");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.FEEDBACK);
    w.h.frames(ChoiceGame::GENTLE_NEXT_GUARD_FRAMES);
    say(w, "continue");
    w.h.frames(1);
    EXPECT_EQ(w.h.game->state, GAME_STATES.PLAYING);
    EXPECT_FALSE(w.payload().answer.has_value());
    say(w, "gentle off");
    w.h.frames(PRESS_GUARD_FRAMES);
    say(w, "answer 1");
    w.h.frames(1);
    EXPECT_FALSE(w.payload().answer.has_value());
    EXPECT_EQ(strict_json::JsonReader(w.page.states.back()).read().keys.size(), 17u);
    w.h.finish_feedback();
    EXPECT_EQ(w.h.game->level_manager->get_level_info().question, 3);
}

TEST(GentleLearning, TheDesktopMenuTogglesItByKeyPressAndTouchAndKeepsIt) {
    session_test::TempFolder folder;
    const fs::path file = folder.path() / PLAYER_SETTINGS_FILE;
    HarnessOptions o;
    o.settings_file = file;
    {
        Harness<> h(o);
        // Frames kept as they are, as in the real program: the toggle is drawn anew.
        h.game->set_reuse_with_replaced_drawings(true);
        h.frames(2);
        EXPECT_TRUE(h.game->last_frame_reused());
        EXPECT_FALSE(h.game->gentle_learning);
        h.press(SDLK_s);
        h.frames(1);
        EXPECT_TRUE(h.game->gentle_learning);
        EXPECT_EQ(h.game->state, GAME_STATES.MENU);
        EXPECT_EQ(read_all(file), "gentle_learning=on\n");
        // The toggle shows its state: the accent's fill when on.
        const Rect t = h.game->gentle_toggle_rect();
        EXPECT_EQ(pixel(h.memory->surface(), t.x + 14, t.y + 14), rgb(COLORS.ACCENT));
        const Rect mid = h.game->gentle_toggle_rect();
        h.push(click_event(mid.centerx(), mid.centery()));
        h.frames(1);
        EXPECT_FALSE(h.game->gentle_learning);
        EXPECT_EQ(pixel(h.memory->surface(), t.x + 14, t.y + 14), rgb(COLORS.WHITE));
        h.push(finger_event((mid.centerx() + 0.5f) / 1440.0f, (mid.centery() + 0.5f) / 900.0f));
        h.frames(1);
        EXPECT_TRUE(h.game->gentle_learning);
        EXPECT_EQ(h.game->state, GAME_STATES.MENU);
        // Elsewhere a press still starts the game; S does nothing during it.
        h.push(click_event(720, 450));
        h.frames(1);
        EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
        h.press(SDLK_s);
        h.frames(1);
        EXPECT_TRUE(h.game->gentle_learning);
    }
    {
        Harness<> h(o);  // the next run
        EXPECT_TRUE(h.game->gentle_learning);
    }
}

TEST(GentleLearning, ABrokenOrUnwritableSettingsFileReadsAsOffAndHarmsNothing) {
    session_test::TempFolder folder;
    struct Case {
        std::string name;
        std::string content;  // written to the file; "<dir>": a folder in its place
        bool on;
    };
    const std::vector<Case> cases = {
        {"missing", "", false},
        {"garbage", std::string("\x00\xff\x1bgentle_learning", 18) + "\n==\n", false},
        {"other value", "gentle_learning=yes\n", false},
        {"spaces and CRLF", "  gentle_learning = on \r\n", true},
        {"last line wins", "gentle_learning=on\ngentle_learning=off\n", false},
        {"too long", std::string(10000, 'x') + "\ngentle_learning=on\n", false},
        {"a folder", "<dir>", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / ("s" + std::to_string(++n)) / PLAYER_SETTINGS_FILE;
        fs::create_directories(file.parent_path());
        if (c.content == "<dir>") {
            fs::create_directories(file);
        } else if (c.name != "missing") {
            std::ofstream(file, std::ios::binary) << c.content;
        }
        EXPECT_EQ(load_player_settings(file).gentle_learning, c.on);
    }

    // A file that cannot be written (a folder in its place, or a file in the way of
    // its folder): the choice holds for this run, the game and its row go on.
    std::ofstream(folder.path() / "blocker") << "x";
    for (const fs::path& file : {folder.path() / "s7" / PLAYER_SETTINGS_FILE,
                                 folder.path() / "blocker" / PLAYER_SETTINGS_FILE}) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(save_player_settings(file, PlayerSettings{true}));
        HarnessOptions o;
        o.settings_file = file;
        Harness<> h(o);
        // Frames kept as they are, as in the real program: the toggle is drawn anew.
        h.game->set_reuse_with_replaced_drawings(true);
        h.frames(2);
        EXPECT_TRUE(h.game->last_frame_reused());
        EXPECT_FALSE(h.game->gentle_learning);
        h.press(SDLK_s);
        h.frames(1);
        EXPECT_TRUE(h.game->gentle_learning);
        h.press(SDLK_SPACE);
        h.frames(1);
        answer_with_space(h, h.correct_index());
        EXPECT_TRUE(h.game->answer_waits());
        h.press(SDLK_ESCAPE);
        h.frames(1);
        ASSERT_EQ(h.rows().size(), 1u);
        EXPECT_EQ(counts_of(h.rows()[0]), (std::vector<std::string>{"1", "0", "1"}));
        EXPECT_FALSE(Harness<>(o).game->gentle_learning);
    }
    EXPECT_FALSE(save_player_settings(fs::path(), PlayerSettings{true}));
    EXPECT_FALSE(load_player_settings(fs::path()).gentle_learning);
}

TEST(GentleLearning, WhereTheFileBesideTheLogCannotBeWrittenTheDataFolderKeepsIt) {
    session_test::TempFolder folder;
    std::ofstream(folder.path() / "blocker") << "x";
    const PlayerSettingsPlaces places{folder.path() / "blocker" / PLAYER_SETTINGS_FILE,
                                      folder.path() / "data" / PLAYER_SETTINGS_FILE};
    HarnessOptions o;
    o.settings_file = places.file;
    o.settings_fallback_file = places.fallback;
    {
        Harness<> h(o);
        h.press(SDLK_s);
        h.frames(1);
    }
    EXPECT_EQ(read_all(places.fallback), "gentle_learning=on\n");
    EXPECT_TRUE(Harness<>(o).game->gentle_learning);

    // Both there: the one written last counts.
    const PlayerSettingsPlaces both{folder.path() / "beside" / PLAYER_SETTINGS_FILE, places.fallback};
    ASSERT_TRUE(save_player_settings(both.file, PlayerSettings{false}));
    fs::last_write_time(both.file, fs::last_write_time(both.fallback) - std::chrono::hours(1));
    EXPECT_TRUE(load_player_settings(both).gentle_learning);
    fs::last_write_time(both.file, fs::last_write_time(both.fallback) + std::chrono::hours(1));
    EXPECT_FALSE(load_player_settings(both).gentle_learning);
    // A writable file beside the log takes the choice; the data folder is not touched.
    ASSERT_TRUE(save_player_settings(both, PlayerSettings{true}));
    EXPECT_EQ(read_all(both.file), "gentle_learning=on\n");
}
