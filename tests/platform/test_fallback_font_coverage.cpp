// SPDX-License-Identifier: Apache-2.0
// The built-in font draws every character of the game's own texts, so that a
// machine without any Korean font still shows the game in letters, not boxes.
//
// The texts are gathered from the string literals of the game's sources and from the
// texts of content/*.json, the same way scripts/make_fallback_font.py gathers them to
// cut the font: a new text with a
// character the font lacks fails here until the font is made again.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/utf8.h"
#include "content/constants.h"
#include "content/language.h"
#include "platform/platform_utils.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;

// The contents of every string literal of a C++ source, comments and character
// literals skipped.
std::vector<std::string> string_literals(const std::string& code) {
    std::vector<std::string> found;
    std::size_t i = 0;
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
            if (i == std::string::npos) break;
        } else if (code.compare(i, 2, "/*") == 0) {
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (code[i] == '\'' || code[i] == '"') {
            const char quote = code[i++];
            std::string literal;
            while (i < code.size() && code[i] != quote && code[i] != '\n') {
                if (code[i] == '\\' && i + 1 < code.size()) literal += code[i++];
                literal += code[i++];
            }
            ++i;
            if (quote == '"') found.push_back(literal);
        } else {
            ++i;
        }
    }
    return found;
}

// Code point -> a file that uses it.
std::map<char32_t, std::string> characters_of_game_texts() {
    std::map<char32_t, std::string> found;
    for (const char* folder : {"content", "engine", "presentation"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(BORAMSOL_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".json")) continue;
            // What the page alone shows is drawn in the browser's type.
            if (entry.path().filename() == "page_texts.json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The texts written once in content/*.json: outside its strings a JSON file
            // holds nothing but ASCII, so all of it counts.
            const std::vector<std::string> texts =
                ext == ".json" ? std::vector<std::string>{code} : string_literals(code);
            for (const std::string& literal : texts) {
                for (char32_t c : utf8_decode(literal)) {
                    if (c > 0x7E) found.emplace(c, entry.path().filename().string());
                }
            }
        }
    }
    return found;
}

std::string hex(char32_t c) {
    std::ostringstream out;
    out << "U+" << std::hex << std::uppercase << static_cast<unsigned long>(c);
    return out.str();
}

TEST(FallbackFont, DrawsEveryCharacterOfTheGamesTexts) {
    // The sources are read where the build found them (not there for a build run on
    // another system, such as the Windows one under Wine).
    if (!fs::is_directory(fs::path(BORAMSOL_SOURCE_DIR) / "content")) {
        GTEST_SKIP() << "the game's sources are not at " << BORAMSOL_SOURCE_DIR;
    }
    const FontHandle font = load_default_font(28);
    ASSERT_TRUE(font);
    std::map<char32_t, std::string> wanted = characters_of_game_texts();
    // The scan sees the texts where they live (a text moved elsewhere would be missed).
    for (std::string_view text : {GAME_TITLE, GAME_SUBTITLE, LICENSE_TEXT}) {
        for (char32_t c : utf8_decode(text)) {
            if (c > 0x7E) {
                EXPECT_TRUE(wanted.count(c)) << hex(c) << " of a catalogue text was not gathered";
            }
        }
    }
    for (const Proverb& p : COMMON_PROVERBS) {
        for (char32_t c : utf8_decode(std::string(p.head) + std::string(p.ending))) {
            if (c > 0x7E) {
                EXPECT_TRUE(wanted.count(c)) << hex(c) << " of a proverb was not gathered";
            }
        }
    }
    for (char32_t c = 0x20; c < 0x7F; ++c) wanted.emplace(c, "Basic Latin");
    ASSERT_GT(wanted.size(), 300u);
    std::string lacking;
    for (const auto& [c, file] : wanted) {
        if (!TTF_GlyphIsProvided32(font.get(), c)) lacking += " " + hex(c) + " (" + file + ")";
    }
    EXPECT_TRUE(lacking.empty()) << "the built-in font lacks" << lacking
                                 << "; make it again with scripts/make_fallback_font.py";
}

}  // namespace
}  // namespace boramsol
