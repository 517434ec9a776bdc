// SPDX-License-Identifier: Apache-2.0
// Font handles: metrics, rendering, ownership of the font subsystem.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "tests/support/platform_test_support.h"

namespace boramsol {
namespace {

using testing_support::NANUM_GOTHIC;
using testing_support::TempFolder;

constexpr Color INK{40, 30, 20};

FontHandle open_nanum(int size) {
    return FontHandle::open_file(NANUM_GOTHIC.string(), size, 0, FontOrigin::system_font);
}

class FontHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(NANUM_GOTHIC)) GTEST_SKIP() << "NanumGothic is not installed";
        baseline_ = TTF_WasInit();
    }
    // Every test must give back the references it took on SDL_ttf.
    void TearDown() override { EXPECT_EQ(TTF_WasInit(), baseline_); }

    int baseline_ = 0;
};

TEST_F(FontHandleTest, NanumLineSizesMatchTheMeasuredOnes) {
    for (const auto& [size, line] : {std::pair{34, 40}, std::pair{49, 57}, std::pair{67, 78}}) {
        const FontHandle font = open_nanum(size);
        ASSERT_TRUE(font) << size;
        EXPECT_EQ(font.line_size(), line) << size;
        EXPECT_EQ(font.pixel_size(), size);
        EXPECT_EQ(font.source(), NANUM_GOTHIC.string());
        EXPECT_EQ(font.origin(), FontOrigin::system_font);
        EXPECT_EQ(font.face_index(), 0);
    }
}

TEST_F(FontHandleTest, EmptyTextIsMeasuredButNeverRendered) {
    const FontHandle font = open_nanum(34);
    ASSERT_TRUE(font);
    EXPECT_EQ(font.measure(""), (TextSize{0, font.height()}));
    EXPECT_EQ(font.render("", INK), nullptr);
    // A text is cut at a NUL byte alike when measured and when rendered.
    EXPECT_EQ(font.measure(std::string_view("\0abc", 4)), (TextSize{0, font.height()}));
    EXPECT_EQ(font.render(std::string_view("\0abc", 4), INK), nullptr);
}

TEST_F(FontHandleTest, RenderedImageIsAsLargeAsTheMeasuredText) {
    const FontHandle font = open_nanum(34);
    ASSERT_TRUE(font);
    for (const std::string text : {"보람솔", "가는 말이 고와야 오는 말이 곱다", "A", "  "}) {
        const TextSize size = font.measure(text);
        const SurfacePtr image = font.render(text, INK);
        ASSERT_NE(image, nullptr) << text;
        EXPECT_GT(size.width, 0) << text;
        EXPECT_EQ(image->w, size.width) << text;
        EXPECT_EQ(image->h, font.height()) << text;
        EXPECT_EQ(size.height, font.height()) << text;
    }
}

TEST_F(FontHandleTest, RendersInkOnTransparentBackground) {
    const FontHandle font = open_nanum(34);
    const SurfacePtr image = font.render("보", Color{200, 10, 10});
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(SDL_LockSurface(image.get()), 0);
    int opaque = 0;
    int clear = 0;
    bool ink_is_red = true;
    for (int y = 0; y < image->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                          y * image->pitch);
        for (int x = 0; x < image->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], image->format, &r, &g, &b, &a);
            if (a == 0) ++clear;
            if (a == 255) {
                ++opaque;
                ink_is_red = ink_is_red && r == 200 && g == 10 && b == 10;
            }
        }
    }
    SDL_UnlockSurface(image.get());
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    EXPECT_TRUE(ink_is_red);
}

TEST_F(FontHandleTest, FailedOpensGiveEmptyHandlesAndHoldNothing) {
    TempFolder temp;
    temp.write("broken.ttf", "this is not a font at all");
    const FontHandle failures[] = {
        FontHandle::open_file((temp.path() / "missing.ttf").string(), 34, 0, FontOrigin::candidate_file),
        FontHandle::open_file((temp.path() / "broken.ttf").string(), 34, 0, FontOrigin::candidate_file),
        FontHandle::open_file(temp.path().string(), 34, 0, FontOrigin::candidate_file),
        FontHandle::open_file(NANUM_GOTHIC.string(), 34, 7, FontOrigin::system_font),
        FontHandle::open_file(NANUM_GOTHIC.string(), 34, -1, FontOrigin::system_font),
        FontHandle::open_file(NANUM_GOTHIC.string(), 0, 0, FontOrigin::system_font),
        FontHandle::open_file(NANUM_GOTHIC.string(), -5, 0, FontOrigin::system_font),
        FontHandle::open_static_memory(nullptr, 0, 34, FontOrigin::default_font, "nothing"),
        FontHandle::open_static_memory(reinterpret_cast<const unsigned char*>("garbage"), 7, 34,
                                       FontOrigin::default_font, "garbage"),
    };
    for (const FontHandle& font : failures) {
        EXPECT_FALSE(font);
        EXPECT_EQ(font.line_size(), 0);
        EXPECT_EQ(font.measure("보람솔"), (TextSize{0, 0}));
        EXPECT_EQ(font.render("보람솔", INK), nullptr);
    }
    EXPECT_EQ(TTF_WasInit(), baseline_);
}

TEST_F(FontHandleTest, OutlivesEveryOtherUserOfTheFontSubsystem) {
    FontHandle survivor;
    {
        // Another part of the program starts SDL_ttf, opens fonts and shuts it down.
        ASSERT_EQ(TTF_Init(), 0);
        FontHandle first = open_nanum(34);
        survivor = open_nanum(28);
        ASSERT_TRUE(first && survivor);
        TTF_Quit();
    }
    EXPECT_GT(TTF_WasInit(), baseline_);
    const SurfacePtr image = survivor.render("보람솔", INK);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, survivor.measure("보람솔").width);
}

TEST_F(FontHandleTest, MovesTransferTheFaceAndReleaseTheOldOne) {
    FontHandle a = open_nanum(34);
    ASSERT_TRUE(a);
    const int with_one = TTF_WasInit();

    FontHandle b = std::move(a);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
    EXPECT_EQ(a.render("가", INK), nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(b.pixel_size(), 34);
    EXPECT_EQ(b.source(), NANUM_GOTHIC.string());
    EXPECT_EQ(TTF_WasInit(), with_one);

    FontHandle c = open_nanum(49);
    c = std::move(b);  // the 49 px face is closed, the 34 px one taken over
    EXPECT_EQ(TTF_WasInit(), with_one);
    EXPECT_EQ(c.line_size(), 40);
    EXPECT_NE(c.render("가", INK), nullptr);

    auto& same = c;
    c = std::move(same);
    EXPECT_TRUE(c);
}

// The installed Korean collection, when there is one: a face other than the first.
const std::filesystem::path NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct RenderedText {
    int width = 0;
    int height = 0;
    std::vector<Uint32> pixels;
    friend bool operator==(const RenderedText&, const RenderedText&) = default;
};

RenderedText rendered(SDL_Surface* image) {
    RenderedText r;
    if (image == nullptr) return r;
    r.width = image->w;
    r.height = image->h;
    SDL_LockSurface(image);
    for (int y = 0; y < image->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) + y * image->pitch);
        r.pixels.insert(r.pixels.end(), row, row + image->w);
    }
    SDL_UnlockSurface(image);
    return r;
}

TEST_F(FontHandleTest, SizesOpenedTogetherFromOneFileMeasureAndDrawAsTheFileItself) {
    // Each face as SDL_ttf opens it straight from the file is the reference: the
    // shared bytes must give the same metrics, the same sizes and the same pixels.
    std::vector<std::pair<std::filesystem::path, long>> files = {{NANUM_GOTHIC, 0}};
    if (std::filesystem::exists(NOTO_CJK)) files.emplace_back(NOTO_CJK, 1);
    const char* texts[] = {"보람솔", "가는 말이 고와야 오는 말이 곱다", "이번 단계 점수 4 / 5", "Ag"};
    for (const auto& [file, face] : files) {
        std::vector<FontHandle> shared;
        for (int size : {67, 49, 34}) {
            shared.push_back(FontHandle::open_file(file.string(), size, face, FontOrigin::system_font));
        }
        for (const FontHandle& font : shared) {
            ASSERT_TRUE(font) << file << " at " << font.pixel_size();
            TTF_Font* direct = TTF_OpenFontIndex(file.string().c_str(), font.pixel_size(), face);
            ASSERT_NE(direct, nullptr) << TTF_GetError();
            EXPECT_EQ(font.line_size(), TTF_FontLineSkip(direct)) << file << " at " << font.pixel_size();
            EXPECT_EQ(font.height(), TTF_FontHeight(direct));
            EXPECT_EQ(TTF_FontAscent(font.get()), TTF_FontAscent(direct));
            EXPECT_EQ(TTF_FontDescent(font.get()), TTF_FontDescent(direct));
            EXPECT_STREQ(TTF_FontFaceFamilyName(font.get()), TTF_FontFaceFamilyName(direct));
            for (const char* text : texts) {
                int w = 0;
                int h = 0;
                ASSERT_EQ(TTF_SizeUTF8(direct, text, &w, &h), 0);
                EXPECT_EQ(font.measure(text), (TextSize{w, h})) << text;
                const SurfacePtr mine = font.render(text, INK);
                const SurfacePtr theirs(TTF_RenderUTF8_Blended(direct, text, SDL_Color{40, 30, 20, 255}));
                EXPECT_TRUE(rendered(mine.get()) == rendered(theirs.get())) << text << " at " << font.pixel_size();
            }
            TTF_CloseFont(direct);
        }
    }
}

TEST_F(FontHandleTest, AFileIsLoadedOnceWhileItsFacesAreOpenAndAnewWhenItChanged) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const fs::path font_file = temp.path() / "font.ttf";
    fs::copy_file(NANUM_GOTHIC, font_file);
    const auto stamp = fs::last_write_time(font_file);
    const auto size = fs::file_size(font_file);
    // Puts other bytes at the path as an update does (a new file renamed over it),
    // with the old size and time stamp when `same_stamp`.
    auto replace = [&](std::size_t bytes, bool same_stamp) {
        temp.write("new.ttf", std::string(bytes, 'x'));
        fs::rename(temp.path() / "new.ttf", font_file);
        if (same_stamp) fs::last_write_time(font_file, stamp);
    };
    auto open = [&](int px) { return FontHandle::open_file(font_file.string(), px, 0, FontOrigin::candidate_file); };

    FontHandle large = open(67);
    ASSERT_TRUE(large);
    replace(size, true);
    // What looks like the same file is not read again: the open face's bytes serve.
    FontHandle medium = open(49);
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium.line_size(), 57);
    EXPECT_NE(medium.render("보람솔", INK), nullptr);
    // A file of another size (or time stamp) is loaded anew, while the older faces
    // go on with the bytes they have.
    replace(1000, false);
    EXPECT_FALSE(open(34));
    EXPECT_EQ(large.measure("보람솔").width, open_nanum(67).measure("보람솔").width);
    // Once every face is closed, nothing is kept: the file is read as it is now.
    large = FontHandle();
    medium = FontHandle();
    replace(size, true);
    EXPECT_FALSE(open(49));
    fs::copy_file(NANUM_GOTHIC, font_file, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(open(49));
}

}  // namespace
}  // namespace boramsol
