// SPDX-License-Identifier: Apache-2.0
// The texts, colours and numbers of content/*.json reach C++ through
// cmake/GenerateFacts.cmake. Its fixture (tests/content/fact_fixture/) holds the characters
// that a generator gets wrong: quotes, backslashes (one at the very end), line breaks,
// tabs, Korean, and what CMake would take for a list, a variable or a bracket. The
// build makes the fixture into C++ like the game's own data; here the texts must come
// out exactly as they were written.

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "fact_fixture/content/game_numbers.h"
#include "fact_fixture/content/palette_table.h"
#include "fact_fixture/content/text_tables.h"

namespace {

constexpr std::string_view TRICKY =
    "할머니가 \"좋아요\" 하셨다; C:\\게임\\ [끝] ${NOT_A_VARIABLE} @NOT_A_VARIABLE@ "
    "<b>&amp;</b> 'yes'\n둘째 줄\t탭";

TEST(FactGenerator, TextsReachCppByteForByte) {
    EXPECT_EQ(fact_fixture::TRICKY_TEXT, TRICKY);
    EXPECT_EQ(fact_fixture::ENDS_WITH_BACKSLASH, "끝에 \\");
    EXPECT_TRUE(fact_fixture::EMPTY_TEXT.empty());
    // A text of lines: every line ended by a line break, the empty ones too.
    EXPECT_EQ(fact_fixture::ESCAPED_TEXT, "Aé한😀/\t;");
    EXPECT_EQ(fact_fixture::GUIDE_LINES, "첫 줄 \"따옴표\"\n\n셋째 줄 \\ ;\n");
}

TEST(FactGenerator, TablesKeepTheirOrderAndSharedTexts) {
    ASSERT_EQ(fact_fixture::TABLE.size(), 2u);
    EXPECT_EQ(fact_fixture::TABLE[0].first, "plain");
    EXPECT_EQ(fact_fixture::TABLE[0].second, "보통 글");
    EXPECT_EQ(fact_fixture::TABLE[1].first, "same");
    EXPECT_EQ(fact_fixture::TABLE[1].second, TRICKY);
    // The same text, not a second copy of it.
    EXPECT_EQ(fact_fixture::TABLE[1].second.data(), fact_fixture::TRICKY_TEXT.data());
}

TEST(FactGenerator, ColoursAndNumbersKeepTheirValues) {
    EXPECT_EQ(fact_fixture::COLORS.INK, (boramsol::Color{1, 2, 254}));
    EXPECT_EQ(fact_fixture::COLORS.PAPER, (boramsol::Color{255, 255, 255}));
    ASSERT_EQ(fact_fixture::COLOR_TABLE.size(), 2u);
    EXPECT_EQ(fact_fixture::COLOR_TABLE[0].first, "INK");
    EXPECT_EQ(fact_fixture::COLOR_TABLE[1].second, fact_fixture::COLORS.PAPER);
    EXPECT_EQ(fact_fixture::SHARED_NUMBER, 24);
    EXPECT_EQ(fact_fixture::CPP_ONLY, -3);
    EXPECT_EQ(fact_fixture::WORD_LIST,
              (std::array<std::string_view, 4>{"a;b", "\"q\"", "끝 \\", ""}));
}

}  // namespace
