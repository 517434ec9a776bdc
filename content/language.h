// SPDX-License-Identifier: Apache-2.0
#pragma once
// The fixed Korean texts of the game's screens and the lookup through which the
// engine and the renderer read them. The texts themselves are written once, in
// content/texts.json (those the game draws) and content/page_texts.json (those only
// the browser page shows); the build makes them into the tables of
// content/text_tables.h (GAME_TITLE, LICENSE_TEXT, TRANSLATIONS, GENTLE_TRANSLATIONS,
// the dialogs' texts) and into the page's texts module.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/text_tables.h"

namespace boramsol {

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
