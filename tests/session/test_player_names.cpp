// SPDX-License-Identifier: Apache-2.0
// The rule for a player's name.

#include <gtest/gtest.h>

#include <string>

#include "content/text_tables.h"
#include "session/player_names.h"

namespace boramsol {
namespace {

// One row of the table. A refused name must come back empty, so `kept` is "" in each row whose
// `problem` is not None.
struct NameCase {
    const char* what;
    std::string typed;
    NameProblem problem;
    std::string kept;  // the name kept, when it is one
};

TEST(PlayerNames, TheRuleTakesOrRefusesEachKindOfName) {
    // Each 가 takes three bytes in UTF-8, so this is 60 bytes but 20 code points. A limit counted
    // in bytes would refuse it.
    const std::string twenty_hangul = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "가";
        return s;
    }();
    // A row that holds a NUL gives its length, 3 + 1 + 3 = 7 bytes, since a bare literal would end
    // at the NUL. The surrogate row splits its literal because a hex escape would otherwise take
    // the following b as another digit.
    const NameCase cases[] = {
        {"hangul", "김영희", NameProblem::None, "김영희"},
        {"trimmed of spaces, ideographic space and a byte-order mark", "\xEF\xBB\xBF \u3000김 영희\t ", NameProblem::None, "김 영희"},
        {"a path is only a name", "../x", NameProblem::None, "../x"},
        {"a device name is only a name", "CON", NameProblem::None, "CON"},
        {"emoji, with a joiner inside", "할머니 \U0001F469\u200D\U0001F33E", NameProblem::None, "할머니 \U0001F469\u200D\U0001F33E"},
        {"right-to-left letters", "\u05E9\u05E8\u05D4", NameProblem::None, "\u05E9\u05E8\u05D4"},
        {"twenty characters, counted as code points", twenty_hangul, NameProblem::None, twenty_hangul},
        {"empty", "", NameProblem::Empty, ""},
        {"blank", " \t\u3000\u200B ", NameProblem::Empty, ""},
        {"twenty-one characters", twenty_hangul + "a", NameProblem::TooLong, ""},
        {"two hundred characters", std::string(200, 'a'), NameProblem::TooLong, ""},
        {"a NUL inside", std::string("영\0희", 7), NameProblem::ControlCharacter, ""},
        {"a NUL at the end is not white space", std::string("영희\0", 7), NameProblem::ControlCharacter, ""},
        {"a line break inside", "영\n희", NameProblem::ControlCharacter, ""},
        {"a tab inside", "영\t희", NameProblem::ControlCharacter, ""},
        {"a C1 control", "영\u0085x희", NameProblem::ControlCharacter, ""},
        {"a right-to-left override", "abc\u202Edef", NameProblem::ControlCharacter, ""},
        {"a lone surrogate", "a\xED\xA0\x80" "b", NameProblem::InvalidText, ""},
        {"a cut sequence", "\xEC\x98", NameProblem::InvalidText, ""},
        {"a stray continuation byte", "a\x80", NameProblem::InvalidText, ""},
        {"a replacement character", "a\uFFFD", NameProblem::InvalidText, ""},
        {"a noncharacter", "a\uFFFF", NameProblem::InvalidText, ""},
    };
    for (const NameCase& c : cases) {
        const NameCheck check = check_player_name(c.typed);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.name, c.kept) << c.what;
        // The two sides agree only if a good name has no text to show and each refusal in the
        // table has one.
        EXPECT_EQ(name_problem_text(check.problem).empty(), c.problem == NameProblem::None) << c.what;
    }
}

TEST(PlayerNames, TheLongNameTextSaysTheLimit) {
    // The number is built from the constant, so changing the limit without changing the sentence
    // fails here.
    EXPECT_NE(std::string(PLAYER_NAME_TOO_LONG_TEXT).find(std::to_string(PLAYER_NAME_MAX_CHARACTERS) + "자"),
              std::string::npos);
}

TEST(PlayerNames, ADuplicateIsTheSameNameOrDiffersOnlyInLatinCase) {
    // Two entries are enough: 김영 is only the start of one name and "Anna K" goes on past the
    // other, so neither a prefix nor a longer name counts as a duplicate.
    const std::vector<std::string> names = {"김영희", "Anna"};
    EXPECT_TRUE(is_duplicate_name("김영희", names));
    EXPECT_TRUE(is_duplicate_name("ANNA", names));
    EXPECT_FALSE(is_duplicate_name("김영", names));
    EXPECT_FALSE(is_duplicate_name("Anna K", names));
    EXPECT_EQ(std::string(PLAYER_NAME_DUPLICATE_TEXT), "같은 이름이 있습니다");
}

}  // namespace
}  // namespace boramsol
