// SPDX-License-Identifier: Apache-2.0
#include "content/language.h"

namespace boramsol {

TextCatalogue builtin_catalogue() {
    TextCatalogue catalogue;
    for (const auto& [name, text] : TRANSLATIONS) catalogue.translations.emplace_back(name, text);
    catalogue.title = GAME_TITLE;
    catalogue.subtitle = GAME_SUBTITLE;
    catalogue.license_text = LICENSE_TEXT;
    return catalogue;
}

LanguageManager::LanguageManager(TextCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

std::string LanguageManager::get_text(std::string_view key) const {
    if (catalogue_) {
        for (const auto& [name, text] : catalogue_->translations) {
            if (name == key) return text;
        }
    } else {
        for (const auto& [name, text] : TRANSLATIONS) {
            if (name == key) return std::string(text);
        }
    }
    for (const auto& [name, text] : GENTLE_TRANSLATIONS) {
        if (name == key) return std::string(text);
    }
    // A missing entry shows on screen as its bare key rather than failing.
    return std::string(key);
}

std::string LanguageManager::get_title() const {
    return catalogue_ ? catalogue_->title : std::string(GAME_TITLE);
}

std::string LanguageManager::get_subtitle() const {
    return catalogue_ ? catalogue_->subtitle : std::string(GAME_SUBTITLE);
}

std::string LanguageManager::get_license_text() const {
    return catalogue_ ? catalogue_->license_text : std::string(LICENSE_TEXT);
}

std::string LanguageManager::get_current_language() const { return "ko"; }

std::string LanguageManager::toggle_language() {
    current_language = "ko";
    return std::string(LANGUAGE_KEPT_TEXT);
}

}  // namespace boramsol
