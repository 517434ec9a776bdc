// SPDX-License-Identifier: Apache-2.0
// The level generator: what each level draws, how questions are built, answers
// checked and levels advanced, and which banks are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "content/constants.h"
#include "content/levels.h"

namespace boramsol {
namespace {

std::set<std::string> endings_of(const std::vector<ProverbPair>& pairs) {
    std::set<std::string> out;
    for (const ProverbPair& p : pairs) out.insert(p.ending);
    return out;
}

std::vector<ProverbPair> pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<ProverbPair> out;
    for (const auto& [head, ending] : list) out.push_back({head, ending});
    return out;
}

// Four pairs, each ending with exactly three different others: the smallest valid pool.
std::vector<ProverbPair> four_pairs() {
    return pairs({{"가", "가가"}, {"나", "나나"}, {"다", "다다"}, {"라", "라라"}});
}

TEST(LevelGenerator, EveryLevelOverManyDraws) {
    Rng rng(20240611);
    const ProverbBank bank = ProverbBank::standard();
    LevelManager manager(bank, rng);

    std::map<std::string, std::string> ending_of_head;
    for (const auto* side : {&bank.common, &bank.extra}) {
        for (const ProverbPair& p : *side) ending_of_head[p.head] = p.ending;
    }
    const std::set<std::string> common_endings = endings_of(bank.common);
    const std::set<std::string> extra_endings = endings_of(bank.extra);
    const std::string step = std::string(COMMON_PROVERBS[17].ending);  // "한 걸음부터"
    const std::string path = std::string(EXTRA_PROVERBS[7].ending);    // "한 길 사람 속은 모른다"

    std::set<std::string> extra_offered, extra_asked;
    std::map<std::string, std::set<std::string>> wrong_early, wrong_late;  // by answer
    int han_answers_late = 0;
    for (int level = 0; level < TOTAL_LEVELS; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        const bool late = level >= 10;
        for (int draw = 0; draw < 200; ++draw) {
            manager.start_level(level);
            ASSERT_EQ(manager.trials.size(), 5u);
            ASSERT_NE(manager.get_current_trial(), nullptr);
            EXPECT_EQ(manager.get_current_trial()->head, manager.trials[0].head);

            std::set<std::string> heads;
            for (const Trial& t : manager.trials) {
                heads.insert(t.head);
                ASSERT_EQ(ending_of_head.count(t.head), 1u) << t.head;
                EXPECT_EQ(t.answer, ending_of_head[t.head]);
                EXPECT_EQ(t.prompt, t.head + " \u2026");
                EXPECT_TRUE(t.image.empty());
                EXPECT_TRUE(t.study_text.empty());
                ASSERT_EQ(t.options.size(), 4u);
                EXPECT_EQ(std::set<std::string>(t.options.begin(), t.options.end()).size(), 4u);
                ASSERT_GE(t.correct_index, 0);
                ASSERT_LT(t.correct_index, 4);
                EXPECT_EQ(t.options[static_cast<std::size_t>(t.correct_index)], t.answer);

                // Either "한 " ending as the answer keeps the other one out; as two wrong
                // options of some other answer they may stand together.
                if (t.answer == step || t.answer == path) {
                    const std::string& other = t.answer == step ? path : step;
                    EXPECT_EQ(std::count(t.options.begin(), t.options.end(), other), 0) << t.head;
                    if (late) ++han_answers_late;
                }

                for (const std::string& option : t.options) {
                    const bool from_common = common_endings.count(option) > 0;
                    const bool from_extra = extra_endings.count(option) > 0;
                    EXPECT_TRUE(from_common || (late && from_extra)) << option;
                    if (from_extra) extra_offered.insert(option);
                    if (option != t.answer) {
                        (late ? wrong_late : wrong_early)[t.answer].insert(option);
                        EXPECT_NE(utf8_prefix(option, 2), utf8_prefix(t.answer, 2)) << option;
                    }
                }
                if (extra_endings.count(t.answer) > 0) extra_asked.insert(t.head);
            }
            EXPECT_EQ(heads.size(), 5u);
        }
    }
    // The later levels really use the extra table, and the "한 " pair was exercised.
    EXPECT_EQ(extra_offered, extra_endings);
    EXPECT_EQ(extra_asked.size(), 20u);
    EXPECT_GT(han_answers_late, 0);
    // Every other ending can be a wrong option: the 19 other common ones early, the 39
    // others of both tables later (38 for the two "한 " endings, which exclude each other).
    ASSERT_EQ(wrong_early.size(), 20u);
    for (const auto& [answer, offered] : wrong_early) EXPECT_EQ(offered.size(), 19u) << answer;
    ASSERT_EQ(wrong_late.size(), 40u);
    for (const auto& [answer, offered] : wrong_late) {
        EXPECT_EQ(offered.size(), answer == step || answer == path ? 38u : 39u) << answer;
    }
}

TEST(LevelGenerator, AnswerPositionIsUniform) {
    Rng rng(7);
    const std::vector<ProverbPair> pool = ProverbBank::standard().common;
    std::array<int, 4> counts{};
    const int n = 8000;
    for (int i = 0; i < n; ++i) {
        const ProverbPair& p = pool[static_cast<std::size_t>(i) % pool.size()];
        const Trial t = LevelManager::_make_trial(p.head, p.ending, pool, rng);
        ASSERT_GE(t.correct_index, 0);
        ASSERT_LT(t.correct_index, 4);
        ++counts[static_cast<std::size_t>(t.correct_index)];
    }
    for (int c : counts) {
        EXPECT_GT(c, n / 4 * 85 / 100);
        EXPECT_LT(c, n / 4 * 115 / 100);
    }
}

// Questions come in the order drawn, not in table order: a level's five heads are in
// table order only by chance (1 in 120).
TEST(LevelGenerator, QuestionsKeepTheOrderOfTheDraw) {
    Rng rng(99);
    const ProverbBank bank = ProverbBank::standard();
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < bank.common.size(); ++i) position[bank.common[i].head] = i;
    LevelManager manager(bank, rng);
    int in_table_order = 0;
    std::set<std::string> first_heads;
    const int runs = 2000;
    for (int run = 0; run < runs; ++run) {
        manager.start_level(0);
        first_heads.insert(manager.trials[0].head);
        const bool sorted = std::is_sorted(
            manager.trials.begin(), manager.trials.end(), [&](const Trial& a, const Trial& b) {
                return position[a.head] < position[b.head];
            });
        if (sorted) ++in_table_order;
    }
    EXPECT_LT(in_table_order, runs / 20);
    EXPECT_EQ(first_heads.size(), 20u);  // any proverb may open a level
}

TEST(LevelManagerFlow, FreshManagerHasNoQuestion) {
    Rng rng(1);
    LevelManager manager(ProverbBank::standard(), rng);
    EXPECT_EQ(manager.get_current_trial(), nullptr);
    EXPECT_EQ(manager.get_level_info(), (LevelInfo{1, 1, 0, 0}));
    EXPECT_FALSE(manager.check_answer(0));
    EXPECT_FALSE(manager.next_trial());
    EXPECT_EQ(manager.score, 0);
    EXPECT_EQ(manager.get_total_levels(), 20);
}

TEST(LevelManagerFlow, DefaultManagerUsesTheGameBank) {
    LevelManager manager;
    manager.start_level(0);
    ASSERT_EQ(manager.trials.size(), 5u);
    const std::set<std::string> common = endings_of(ProverbBank::standard().common);
    for (const Trial& t : manager.trials) EXPECT_EQ(common.count(t.answer), 1u);
    EXPECT_EQ(&process_rng(), &process_rng());
}

TEST(LevelManagerFlow, NextTrialWalksTheLevelAndStopsOnTheLast) {
    Rng rng(3);
    LevelManager manager(ProverbBank::standard(), rng);
    manager.start_level(4);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(manager.next_trial()) << i;
        EXPECT_EQ(manager.get_current_trial()->head, manager.trials[static_cast<std::size_t>(i)].head);
        EXPECT_EQ(manager.get_level_info(), (LevelInfo{5, i + 1, 5, 0}));
    }
    EXPECT_FALSE(manager.next_trial());
    EXPECT_EQ(manager.get_level_info(), (LevelInfo{5, 6, 5, 0}));
    EXPECT_EQ(manager.current_trial_index, 5);
    ASSERT_NE(manager.get_current_trial(), nullptr);
    EXPECT_EQ(manager.get_current_trial()->head, manager.trials[4].head);
}

TEST(LevelManagerFlow, CheckAnswerCountsEveryRightCall) {
    Rng rng(4);
    LevelManager manager(ProverbBank::standard(), rng);
    manager.start_level(0);
    const int right = manager.get_current_trial()->correct_index;
    for (int index : {-1, 4, 100, (right + 1) % 4}) {
        EXPECT_FALSE(manager.check_answer(index)) << index;
    }
    EXPECT_EQ(manager.score, 0);
    EXPECT_TRUE(manager.check_answer(right));
    EXPECT_TRUE(manager.check_answer(right));  // nothing marks a question as answered
    EXPECT_EQ(manager.get_level_info().score, 2);

    // A new level starts from nothing.
    manager.next_trial();
    manager.start_level(12);
    EXPECT_EQ(manager.get_level_info(), (LevelInfo{13, 1, 5, 0}));
}

TEST(LevelManagerFlow, LastLevelAndAdvancing) {
    Rng rng(5);
    LevelManager manager(ProverbBank::standard(), rng);
    manager.start_level(18);
    EXPECT_FALSE(manager.is_last_level());
    const std::string first_head = manager.trials[0].head;
    manager.next_level();
    EXPECT_EQ(manager.current_level, 19);
    EXPECT_TRUE(manager.is_last_level());
    EXPECT_EQ(manager.trials[0].head, first_head);  // not started yet
    manager.start_level(25);
    EXPECT_TRUE(manager.is_last_level());
    EXPECT_EQ(manager.trials.size(), 5u);
}

TEST(LevelBank, RefusedBanksFailAtConstruction) {
    struct Case {
        const char* label;
        ProverbBank bank;
        const char* named;  // what the message must name; nullptr: the bank is accepted
    };
    const Case cases[] = {
        {"no proverbs at all", {{}, {}}, "levels 1 to 10"},
        {"empty common table", {{}, four_pairs()}, "levels 1 to 10"},
        {"three proverbs: two other endings each", {pairs({{"가", "가가"}, {"나", "나나"}, {"다", "다다"}}), four_pairs()}, "가가"},
        {"repeated endings do not count twice", {pairs({{"가", "가가"}, {"나", "나나"}, {"다", "다다"}, {"라", "다다"}}), {}}, "가가"},
        {"four proverbs, no extra table", {four_pairs(), {}}, nullptr},
        {"three common proverbs completed by the extra table still leave levels 1-10 short",
         {pairs({{"가", "가가"}, {"나", "나나"}, {"다", "다다"}}), pairs({{"라", "라라"}, {"마", "마마"}})}, "levels 1 to 10"},
        {"the game's bank", ProverbBank::standard(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rng rng(6);
        if (c.named == nullptr) {
            EXPECT_NO_THROW(LevelManager(c.bank, rng));
            continue;
        }
        try {
            LevelManager manager(c.bank, rng);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

TEST(LevelBank, SmallPoolsGiveShorterLevels) {
    Rng rng(8);
    LevelManager manager(ProverbBank{four_pairs(), pairs({{"마", "마마"}})}, rng);
    manager.start_level(0);
    EXPECT_EQ(manager.trials.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager.next_trial());
    EXPECT_FALSE(manager.next_trial());
    EXPECT_EQ(manager.get_level_info(), (LevelInfo{1, 5, 4, 0}));
    manager.start_level(10);  // common and extra: five pairs
    EXPECT_EQ(manager.trials.size(), 5u);
}

TEST(LevelTrial, FirstTwoCharactersRuleAndItsFallback) {
    Rng rng(11);
    // Three endings open differently from "한 걸음": they are always the wrong options.
    const auto enough = pairs({{"a", "한 걸음"}, {"b", "한 길"}, {"c", "가나"}, {"d", "다라"}, {"e", "마바"}});
    // Only two open differently: the draw falls back to every other ending.
    const auto few = pairs({{"a", "한 걸음"}, {"b", "한 길"}, {"c", "한 번"}, {"d", "가나"}, {"e", "다라"}});
    std::set<std::string> offered_few;
    for (int i = 0; i < 300; ++i) {
        const Trial t = LevelManager::_make_trial("a", "한 걸음", enough, rng);
        EXPECT_EQ(std::set<std::string>(t.options.begin(), t.options.end()),
                  (std::set<std::string>{"한 걸음", "가나", "다라", "마바"}));
        const Trial f = LevelManager::_make_trial("a", "한 걸음", few, rng);
        ASSERT_EQ(f.options.size(), 4u);
        EXPECT_EQ(f.options[static_cast<std::size_t>(f.correct_index)], "한 걸음");
        offered_few.insert(f.options.begin(), f.options.end());
    }
    EXPECT_EQ(offered_few, (std::set<std::string>{"한 걸음", "한 길", "한 번", "가나", "다라"}));
}

TEST(LevelTrial, OptionsStayDistinctAndSmallPoolsDoNotBreak) {
    Rng rng(12);
    // A repeated ending is offered once at most; the answer's own copies never.
    const auto repeated = pairs({{"a", "가가"}, {"b", "나나"}, {"c", "나나"}, {"d", "다다"}, {"e", "라라"}, {"f", "가가"}});
    for (int i = 0; i < 200; ++i) {
        const Trial t = LevelManager::_make_trial("a", "가가", repeated, rng);
        EXPECT_EQ(std::set<std::string>(t.options.begin(), t.options.end()),
                  (std::set<std::string>{"가가", "나나", "다다", "라라"}));
    }
    // Called on its own with a pool too small for a question, it gives what it can.
    const Trial lone = LevelManager::_make_trial("a", "가가", pairs({{"a", "가가"}}), rng);
    EXPECT_EQ(lone.options, (std::vector<std::string>{"가가"}));
    EXPECT_EQ(lone.correct_index, 0);
}

TEST(LevelTrial, MakeFindsTheFirstMatchAndBuildsThePrompt) {
    const Trial t = Trial::make("티끌 모아", "태산", {"개구리", "태산", "태산", "반이다"});
    EXPECT_EQ(t.head, "티끌 모아");
    EXPECT_EQ(t.answer, "태산");
    EXPECT_EQ(t.correct_index, 1);
    EXPECT_EQ(t.prompt, "티끌 모아 \xE2\x80\xA6");
    EXPECT_TRUE(t.image.empty());
    EXPECT_TRUE(t.study_text.empty());
    EXPECT_EQ(Trial::make("h", "x", {"a", "b"}).correct_index, -1);
}

}  // namespace
}  // namespace boramsol
