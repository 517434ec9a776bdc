// SPDX-License-Identifier: Apache-2.0
// A player's name drawn by the interface font and the further faces: every Hangul
// syllable and Latin letter without a box, the names font opened only when a text
// needs it, and what no face has shown as one replacement character each.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/font_chain.h"
#include "platform/platform_utils.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;

constexpr Color INK{40, 30, 20};
constexpr int SIZE = 28;
constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// `count` replacement characters in a row.
std::string replacements(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += REPLACEMENT;
    return out;
}

const std::string NAMES_FONT = (fs::path(BORAMSOL_SOURCE_DIR) / "assets/fonts/BoramsolNamesSans.ttf").string();

bool provides(const FontHandle& face, char32_t c) { return TTF_GlyphIsProvided32(face.get(), c) != 0; }

// Pixels of the image that are not wholly transparent.
int ink(const SDL_Surface* image) {
    if (image == nullptr) return 0;
    int count = 0;
    for (int y = 0; y < image->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < image->w; ++x) count += (row[x] >> 24) != 0 ? 1 : 0;
    }
    return count;
}

class FontChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_regular_file(NAMES_FONT)) GTEST_SKIP() << "no names font at " << NAMES_FONT;
        primary_ = load_default_font(SIZE);
        ASSERT_TRUE(primary_);
    }

    // A machine with no installed font at all beside the game's own.
    FallbackSources no_system_fonts() const {
        return FallbackSources{[](char32_t) { return std::vector<SystemFontFile>{}; }, NAMES_FONT};
    }

    FontHandle primary_;
};

TEST(TextRuns, NeighboursOfOneFaceAreOneRun) {
    const auto face_of = [](char32_t c) { return c == U'x' ? TextRun::NO_FACE : c < 0x80 ? 0 : 1; };
    struct Case {
        std::u32string text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {U"", {}},
        {U"Kim", {{0, 0, 3}}},
        {U"김영희", {{1, 0, 3}}},
        {U"Kim 김", {{0, 0, 4}, {1, 4, 5}}},
        {U"a김b", {{0, 0, 1}, {1, 1, 2}, {0, 2, 3}}},
        {U"axx김", {{0, 0, 1}, {TextRun::NO_FACE, 1, 3}, {1, 3, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_into_runs(c.text, face_of), c.runs);
}

TEST_F(FontChainTest, EveryHangulSyllableAndLatinLetterHasAFace) {
    FallbackFaces fallback(SIZE, no_system_fonts());
    std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0xAC00, 0xD7A3},  // every Hangul syllable
        {0x3131, 0x318E},  // Hangul compatibility jamo
        {0x20, 0x7E},      // Basic Latin
        {0xA0, 0xFF},      // Latin-1
        {0x100, 0x17F},    // Latin Extended-A
    };
    std::vector<char32_t> boxed;
    for (const auto& [first, last] : ranges) {
        for (char32_t c = first; c <= last; ++c) {
            if (!provides(primary_, c) && fallback.face_for(c) == nullptr) boxed.push_back(c);
        }
    }
    EXPECT_TRUE(boxed.empty()) << boxed.size() << " characters without a face, the first U+" << std::hex
                               << static_cast<unsigned>(boxed.empty() ? 0 : boxed.front());
    EXPECT_EQ(fallback.opened_sources(), std::vector<std::string>{NAMES_FONT});
}

TEST_F(FontChainTest, MixedNameMeasuresAndRendersWithInk) {
    // 홍 and Ł are beyond the built-in font, the emoji beyond every face.
    const std::string name = "Kim 홍길동 Łucja 😀";
    ASSERT_FALSE(provides(primary_, U'홍'));
    ASSERT_FALSE(provides(primary_, U'Ł'));
    FallbackFaces fallback(SIZE, no_system_fonts());
    const FontChain chain(primary_, fallback);
    EXPECT_FALSE(chain.primary_covers(name));

    const TextSize size = chain.measure(name);
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(size.height, primary_.height());
    SurfacePtr image = chain.render(name, INK);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, size.width);
    EXPECT_EQ(image->h, primary_.height());
    EXPECT_GT(ink(image.get()), 0);

    // The Hangul alone: its ink differs from the built-in font's missing-glyph boxes.
    SurfacePtr chained = chain.render("홍길동", INK);
    SurfacePtr boxes = primary_.render("홍길동", INK);
    ASSERT_TRUE(chained);
    ASSERT_TRUE(boxes);
    EXPECT_GT(ink(chained.get()), 0);
    EXPECT_TRUE(chained->w != boxes->w || ink(chained.get()) != ink(boxes.get()));
}

TEST_F(FontChainTest, WhatNoFaceHasIsOneReplacementCharacterEach) {
    FallbackFaces fallback(SIZE, no_system_fonts());
    const FontChain chain(primary_, fallback);
    ASSERT_GT(chain.measure(REPLACEMENT).width, 0);
    // A colour emoji, two of them, a Tibetan letter, a broken byte, a Latin letter
    // between; the marks that show nothing (variation selector, joiner, direction
    // mark) add no replacement of their own.
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"😀", replacements(1)},
        {"😀😀", replacements(2)},
        {"ཀ", replacements(1)},
        {"\xC3", replacements(1)},
        {"a😀b", "a" + replacements(1) + "b"},
        {"😀\uFE0F", replacements(1)},
        {"😀\u200D😀", replacements(2)},
        {"a\u200Fb", "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(chain.measure(c.text).width, chain.measure(c.shown).width) << c.text;
    SurfacePtr image = chain.render("😀ཀ", INK);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, chain.measure(replacements(2)).width);
    EXPECT_EQ(chain.render("\u200F\uFE0F", INK), nullptr);
    EXPECT_EQ(chain.measure("\u200F\uFE0F").width, 0);
}

TEST_F(FontChainTest, RightToLeftLettersDrawInStoredOrder) {
    // No face of the game's own has Hebrew: with an installed one it draws, without,
    // each letter is one replacement character; either way nothing breaks.
    FallbackFaces fallback(SIZE, no_system_fonts());
    const FontChain chain(primary_, fallback);
    EXPECT_EQ(chain.measure("שלום").width, chain.measure(replacements(4)).width);
    SurfacePtr image = chain.render("김 שלום", INK);
    ASSERT_TRUE(image);
    EXPECT_GT(ink(image.get()), 0);
}

TEST_F(FontChainTest, GameTextsOpenNoFurtherFace) {
    int lookups = 0;
    FontHandle font = load_default_font(SIZE);
    auto fallback = std::make_shared<FallbackFaces>(
        SIZE, FallbackSources{[&lookups](char32_t) {
                                  ++lookups;
                                  return std::vector<SystemFontFile>{};
                              },
                              NAMES_FONT});
    font.set_fallback(fallback);
    const std::string text = "보람솔 새 게임";
    ASSERT_TRUE(FontChain(font, *fallback).primary_covers(text));
    EXPECT_GT(font.measure(text).width, 0);
    EXPECT_NE(font.text_image(text, INK), nullptr);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(fallback->opened_sources().empty());

    // A name through the same handle: now, and only now, the names font opens, once.
    EXPECT_EQ(font.measure("홍길동").width, FontChain(font, *fallback).measure("홍길동").width);
    EXPECT_GT(ink(font.text_image("홍길동", INK)), 0);
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(fallback->opened_sources(), std::vector<std::string>{NAMES_FONT});
}

TEST_F(FontChainTest, FaultySystemFontsFallToTheNamesFont) {
    const std::vector<std::function<std::vector<SystemFontFile>(char32_t)>> finders = {
        {},  // none looked for
        [](char32_t) -> std::vector<SystemFontFile> { throw std::runtime_error("fontconfig is broken"); },
        [](char32_t) { return std::vector<SystemFontFile>{{"/no/such/font.ttf", 0}, {NAMES_FONT, 7}}; },
    };
    for (std::size_t i = 0; i < finders.size(); ++i) {
        FallbackFaces fallback(SIZE, FallbackSources{finders[i], NAMES_FONT});
        EXPECT_NE(fallback.face_for(U'홍'), nullptr) << "finder " << i;
        EXPECT_EQ(fallback.opened_sources(), std::vector<std::string>{NAMES_FONT}) << "finder " << i;
    }
    // Without the names font file either, a name is replacement characters, not a crash.
    FallbackFaces nothing(SIZE, FallbackSources{{}, (fs::temp_directory_path() / "absent.ttf").string()});
    const FontChain chain(primary_, nothing);
    std::string shown;  // what the built-in font has stays, the rest is replaced
    for (const char32_t c : std::u32string(U"홍길동")) {
        const std::string letter = c == U'홍' ? "홍" : c == U'길' ? "길" : "동";
        shown += provides(primary_, c) ? letter : REPLACEMENT;
    }
    ASSERT_NE(shown, "홍길동");
    EXPECT_EQ(chain.measure("홍길동").width, chain.measure(shown).width);
    EXPECT_TRUE(chain.render("홍길동", INK));
}

#if defined(__linux__)
TEST(SystemFontsForCharacter, FontconfigFindsAnOutlineFaceThatHasIt) {
    if (!fs::is_regular_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const std::vector<SystemFontFile> found = find_system_fonts_for(U'Ж');
    ASSERT_FALSE(found.empty());
    FontHandle face = FontHandle::open_file(found.front().path, SIZE, found.front().face_index, FontOrigin::system_font);
    ASSERT_TRUE(face);
    EXPECT_TRUE(provides(face, U'Ж'));
}
#endif

}  // namespace
}  // namespace boramsol
