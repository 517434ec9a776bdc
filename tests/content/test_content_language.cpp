// SPDX-License-Identifier: Apache-2.0
// The text catalogue: keyed texts, fixed texts and the guide text.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "content/language.h"

namespace boramsol {
namespace {

TEST(LanguageCatalogue, EveryKeyInOrderWithItsText) {
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"press_space", "화면을 눌러 시작하세요"},
        {"controls", "속담의 앞부분을 보고 뒷말을 이어 보세요."},
        {"level", "단계"},
        {"question", "문항"},
        {"score", "점수"},
        {"study_hint", "연구 힌트"},
        {"paper_basis", "의미기억·회상 훈련 · 관련 연구를 참고했습니다"},
        {"pick_answer", "이어질 뒷말을 골라 주세요."},
        {"study_now", "먼저 속담을 익혀 보세요."},
        {"study_continue", "다 보셨으면 화면을 누르거나 스페이스를 누르세요."},
        {"correct", "맞았습니다."},
        {"wrong", "앞부분을 다시 읽어 보세요."},
        {"complete", "단계를 마쳤습니다."},
        {"all_complete", "모든 단계를 마쳤습니다."},
        {"next_level", "화면을 누르면 다음 단계로 갑니다."},
        {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
        {"press_i", "I: 게임 안내"},
        {"license_title", "게임 안내"},
        {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    };
    ASSERT_EQ(TRANSLATIONS.size(), std::size(expected));
    const LanguageManager language;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& [key, text] = expected[i];
        EXPECT_EQ(TRANSLATIONS[i].first, key);
        EXPECT_EQ(language.get_text(key), text) << key;
    }
}

TEST(LanguageCatalogue, MissingKeysComeBackAsThemselves) {
    const LanguageManager language;
    for (std::string_view key : {"game_over", "PAPER_BASIS", "Correct", "", "correct "}) {
        EXPECT_EQ(language.get_text(key), key);
    }
}

TEST(LanguageCatalogue, FixedTexts) {
    const LanguageManager language;
    EXPECT_EQ(language.get_title(), "보람솔");
    EXPECT_EQ(language.get_subtitle(), "속담의 앞부분을 보고 뒷말을 이어 보세요.");
    EXPECT_EQ(language.get_text("controls"), language.get_subtitle());

    // The research line: "A·B" joined without spaces, then " · ", no full stop.
    const std::string basis = language.get_text("paper_basis");
    EXPECT_EQ(basis, PAPER_BASIS);
    EXPECT_NE(basis, "paper_basis");
    std::vector<std::size_t> dots;
    for (std::size_t at = basis.find("\u00B7"); at != std::string::npos;
         at = basis.find("\u00B7", at + 1)) {
        dots.push_back(at);
    }
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_NE(basis[dots[0] - 1], ' ');
    EXPECT_NE(basis[dots[0] + 2], ' ');
    EXPECT_EQ(basis[dots[1] - 1], ' ');
    EXPECT_EQ(basis[dots[1] + 2], ' ');
    EXPECT_NE(basis.back(), '.');
}

// The guide screen splits at line breaks; the final break adds no line.
std::vector<std::string> guide_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

TEST(LanguageCatalogue, GuideText) {
    const LanguageManager language;
    const std::string guide = language.get_license_text();
    EXPECT_EQ(guide, LICENSE_TEXT);
    EXPECT_EQ(guide,
              "보람솔 안내\n"
              "\n"
              "연구 힌트\n"
              "- 속담처럼 오래 익힌 지식은 나이가 들어도 비교적 잘 남아 있는 영역입니다.\n"
              "- 회상요법 연구는 익숙한 옛 소재가 기억을 자극하고 기분에도 도움이 된다고 봅니다.\n"
              "- 잘 아는 말을 떠올리는 성공 경험은 부담 없이 이어 가기에 좋습니다.\n"
              "\n"
              "조작 방법\n"
              "- 위쪽에 속담의 앞부분이 나옵니다.\n"
              "- 아래 보기 중에서 이어질 뒷말을 골라 누르세요.\n"
              "- 방향키로 옮기고 스페이스로 고를 수도 있습니다.\n"
              "- 뒤 단계로 갈수록 덜 흔한 속담도 함께 나옵니다.\n"
              "\n"
              "\n"
              "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
              "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
              "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n");
    ASSERT_EQ(guide.back(), '\n');
    const std::vector<std::string> lines = guide_lines(guide);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines.front(), "보람솔 안내");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool should_be_empty = i == 1 || i == 6 || i == 12 || i == 13;
        EXPECT_EQ(lines[i].empty(), should_be_empty) << "line " << i + 1;
    }
    const std::string_view ending = "적어 두었습니다.";
    ASSERT_GE(lines.back().size(), ending.size());
    EXPECT_EQ(lines.back().substr(lines.back().size() - ending.size()), ending);
}

TEST(LanguageCatalogue, AlwaysKorean) {
    LanguageManager language;
    EXPECT_EQ(language.current_language, "ko");
    EXPECT_EQ(language.get_current_language(), "ko");
    language.current_language = "en";
    EXPECT_EQ(language.get_current_language(), "ko");
    EXPECT_EQ(language.toggle_language(), "한글 안내를 사용합니다.");
    EXPECT_EQ(language.current_language, "ko");
    EXPECT_EQ(language.toggle_language(), "한글 안내를 사용합니다.");
    EXPECT_EQ(language.get_current_language(), "ko");
}

// Another set of texts replaces the built-in ones whole; its lookups keep the
// missing-key rule, and the built-in set copied out reads exactly as the default.
TEST(LanguageCatalogue, OtherTextsReplaceTheBuiltInOnes) {
    const LanguageManager builtin{builtin_catalogue()};
    const LanguageManager plain;
    for (const auto& [key, text] : TRANSLATIONS) EXPECT_EQ(builtin.get_text(key), plain.get_text(key)) << key;
    EXPECT_EQ(builtin.get_license_text(), plain.get_license_text());

    TextCatalogue other;
    other.translations = {{"complete", "끝"}, {"paper_basis", ""}};
    other.title = "제목";
    other.license_text = "안내\n";
    const LanguageManager language{other};
    EXPECT_EQ(language.get_text("complete"), "끝");
    EXPECT_EQ(language.get_text("paper_basis"), "");
    EXPECT_EQ(language.get_text("correct"), "correct");
    EXPECT_EQ(language.get_title(), "제목");
    EXPECT_EQ(language.get_subtitle(), "");
    EXPECT_EQ(language.get_license_text(), "안내\n");
    EXPECT_EQ(language.get_current_language(), "ko");
}

}  // namespace
}  // namespace boramsol
