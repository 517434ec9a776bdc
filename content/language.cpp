#include "content/language.h"

namespace boramsol {

std::string LanguageManager::get_text(std::string_view key) const {
    for (const auto& [name, text] : TRANSLATIONS) {
        if (name == key) return std::string(text);
    }
    // A missing entry shows on screen as its bare key rather than failing.
    return std::string(key);
}

std::string LanguageManager::get_title() const { return std::string(GAME_TITLE); }

std::string LanguageManager::get_subtitle() const { return std::string(GAME_SUBTITLE); }

std::string LanguageManager::get_license_text() const { return std::string(LICENSE_TEXT); }

std::string LanguageManager::get_current_language() const { return "ko"; }

std::string LanguageManager::toggle_language() {
    current_language = "ko";
    return "한글 안내를 사용합니다.";
}

}  // namespace boramsol
