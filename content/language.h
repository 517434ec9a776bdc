#pragma once
// The fixed Korean texts of the game's screens and the lookup through which the
// engine and the renderer read them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boramsol {

inline constexpr std::string_view GAME_TITLE = "보람솔";
inline constexpr std::string_view GAME_SUBTITLE = "속담의 앞부분을 보고 뒷말을 이어 보세요.";
inline constexpr std::string_view PAPER_BASIS = "의미기억·회상 훈련 · 관련 연구를 참고했습니다";
// The guide screen: 17 lines, each ended by a line break; "- " starts a bullet line.
inline constexpr std::string_view LICENSE_TEXT =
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
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";

// The browser page's menu, beside the practice log's buttons, while the browser is
// not keeping the log (no storage, storage full or taken away): the rows stay in
// the open page and its download until it can store them again.
inline constexpr std::string_view LOG_NOT_KEPT_TEXT =
    "지금은 연습 기록이 이 브라우저에 저장되지 않고 있습니다. 창을 닫기 전에 "
    "'연습 기록 내려받기'로 파일을 받아 두세요.";
// Once, after the log found stored data it could not read: kept aside, not deleted.
inline constexpr std::string_view LOG_SET_ASIDE_TEXT =
    "읽을 수 없는 연습 기록이 있어 지우지 않고 따로 보관해 두었습니다.";

// Short texts looked up by key, in a fixed order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 19> TRANSLATIONS{{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", "속담의 앞부분을 보고 뒷말을 이어 보세요."},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", PAPER_BASIS},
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
}};

// The texts of "천천히 배우기", the gentle way to learn that a player may turn on
// from the menu: the answer's message then waits for "다음", and a wrong answer
// shows the right ending and the whole proverb. Looked up by key like the texts
// above; a catalogue of another title's texts falls back on these.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> GENTLE_TRANSLATIONS{{
    {"gentle_learning", "천천히 배우기"},
    {"gentle_on", "켜짐"},
    {"gentle_off", "꺼짐"},
    {"gentle_key", "S 키로 켜고 끕니다"},
    {"gentle_next", "다음"},
    {"gentle_right", "맞는 답"},
    {"gentle_chosen", "고르신 답"},
    {"gentle_continue", "다 보셨으면 '다음'을 누르세요."},
}};

// A whole set of screen texts in place of the built-in ones, so that the shared
// screens can run with another title's texts (one without a research line, say).
// Keys are looked up in `translations` alone, the first match winning.
struct TextCatalogue {
    std::vector<std::pair<std::string, std::string>> translations;
    std::string title;
    std::string subtitle;
    std::string license_text;
};

// The built-in texts as a TextCatalogue, to start another set from.
TextCatalogue builtin_catalogue();

// The one language of the catalogue is Korean.
class LanguageManager {
public:
    // The built-in texts.
    LanguageManager() = default;
    // The texts of `catalogue` instead.
    explicit LanguageManager(TextCatalogue catalogue);

    std::string current_language = "ko";

    // The text stored under `key`; a key the table lacks comes back as itself.
    std::string get_text(std::string_view key) const;
    std::string get_title() const;
    std::string get_subtitle() const;
    std::string get_license_text() const;
    // Always "ko".
    std::string get_current_language() const;
    // Stays on Korean and says so.
    std::string toggle_language();

private:
    std::optional<TextCatalogue> catalogue_;  // empty: the built-in texts
};

}  // namespace boramsol
