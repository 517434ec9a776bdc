// Font handles: metrics, rendering, ownership of the font subsystem.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>
#include <utility>

#include "platform/font.h"
#include "tests/platform_test_support.h"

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

}  // namespace
}  // namespace boramsol
