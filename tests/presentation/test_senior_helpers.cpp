// SPDX-License-Identifier: Apache-2.0
// Panels, buttons, word wrapping, wrapped text blocks and grids of the large-type screens.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presentation/senior_helpers.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/surface_test_support.h"

namespace boramsol {
namespace {

using test_support::in_rounded_band;
using test_support::in_rounded_shape;
using test_support::TestSurface;
using testing_support::NANUM_GOTHIC;

const Color BACKGROUND{240, 232, 220};
const Color FILL{255, 255, 255};
const Color BORDER{120, 100, 80};
const Color INK{0, 0, 0};

// A Nanum face whose line size (44) is larger than its images' height (42) at 38 px,
// so spacing by the one cannot pass for spacing by the other.
const std::filesystem::path NANUM_SQUARE = "/usr/share/fonts/truetype/nanum/NanumSquareR.ttf";

const char* const PROVERB = "가는 말이 고와야 오는 말이 곱다";

FontHandle open_font(const std::filesystem::path& path, int size) {
    return FontHandle::open_file(path.string(), size, 0, FontOrigin::candidate_file);
}

// The number of pixels that differ between two surfaces of the same size and format.
int differing_pixels(const TestSurface& a, const TestSurface& b) {
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.raw(x, y) != b.raw(x, y)) ++wrong;
        }
    }
    return wrong;
}

// Blends the text image of `text` onto `s` with its top-left corner at (x, y).
void blit_text(TestSurface& s, const FontHandle& font, const std::string& text, int x, int y) {
    SurfacePtr image = font.render(text, INK);
    ASSERT_NE(image, nullptr) << text;
    SDL_Rect where{x, y, image->w, image->h};
    ASSERT_EQ(SDL_BlitSurface(image.get(), nullptr, s.get(), &where), 0);
}

class SeniorHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(NANUM_GOTHIC)) GTEST_SKIP() << "NanumGothic is not installed";
        font_ = open_font(NANUM_GOTHIC, 34);
        ASSERT_TRUE(font_);
        // The widths and line sizes the cases below are worked out with.
        ASSERT_EQ(font_.line_size(), 40);
        ASSERT_EQ(font_.measure("가").width, 32);
        ASSERT_EQ(font_.measure("가 나").width, 74);
    }

    int width_of(const std::string& text) const { return font_.measure(text).width; }

    FontHandle font_;
};

// ---------------------------------------------------------------------------
// Panels and button frames

struct FrameCase {
    const char* name;
    std::function<void(SDL_Surface*, const Rect&, const FontHandle&)> draw;
    int radius;
    int border_width;
};

TEST_F(SeniorHelpersTest, PanelsAndButtonsCoverExactlyTheirRectangleWithTheBandInside) {
    const FontHandle no_font;
    const FrameCase cases[] = {
        {"panel with the defaults", [](SDL_Surface* s, const Rect& r, const FontHandle&) { draw_panel(s, r, FILL, BORDER); },
         20, 2},
        {"question board", [](SDL_Surface* s, const Rect& r, const FontHandle&) { draw_panel(s, r, FILL, BORDER, 24); },
         24, 2},
        {"square panel", [](SDL_Surface* s, const Rect& r, const FontHandle&) { draw_panel(s, r, FILL, BORDER, 0, 5); },
         0, 5},
        {"button without a label",
         [](SDL_Surface* s, const Rect& r, const FontHandle& f) { draw_button(s, r, "", f, FILL, BORDER, INK); }, 18, 3},
        {"button whose font is missing",
         [&](SDL_Surface* s, const Rect& r, const FontHandle&) { draw_button(s, r, "가", no_font, FILL, BORDER, INK); },
         18, 3},
    };
    const Rect rect{7, 5, 101, 63};
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface s(120, 80);
        s.clear(BACKGROUND);
        c.draw(s.get(), rect, font_);
        int wrong = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const Color want = in_rounded_band(rect, c.radius, c.border_width, x, y) ? BORDER
                                   : in_rounded_shape(rect, c.radius, x, y)             ? FILL
                                                                                         : BACKGROUND;
                if (!s.is(x, y, want) && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// ---------------------------------------------------------------------------
// Button labels

TEST_F(SeniorHelpersTest, ButtonLabelIsCentredOnTheButtonAndRunsPastBothSidesWhenTooWide) {
    struct LabelCase {
        std::string label;
        Rect rect;
    };
    // Odd sizes, so the halves of the rectangle and of the image both round down.
    const LabelCase cases[] = {
        {"맞았습니다.", {211, 21, 301, 91}},
        {"이번 단계 점수 4 / 5", {200, 20, 400, 90}},
        {"가", {250, 30, 55, 47}},
        {PROVERB, {300, 25, 121, 81}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSurface drawn(720, 130);
        drawn.clear(BACKGROUND);
        draw_button(drawn.get(), c.rect, c.label, font_, FILL, BORDER, INK);

        const TextSize size = font_.measure(c.label);
        TestSurface expected(720, 130);
        expected.clear(BACKGROUND);
        draw_panel(expected.get(), c.rect, FILL, BORDER, 18, 3);
        blit_text(expected, font_, c.label, c.rect.x + c.rect.width / 2 - size.width / 2,
                  c.rect.y + c.rect.height / 2 - size.height / 2);
        EXPECT_EQ(differing_pixels(drawn, expected), 0);

        if (size.width > c.rect.width) {
            // Ink on the background beyond both side edges, on the button's rows.
            bool left = false;
            bool right = false;
            for (int y = c.rect.y; y < c.rect.bottom(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (drawn.is(x, y, BACKGROUND)) continue;
                    left = left || x < c.rect.x;
                    right = right || x >= c.rect.right();
                }
            }
            EXPECT_TRUE(left);
            EXPECT_TRUE(right);
        }
    }
}

// ---------------------------------------------------------------------------
// Word wrapping

TEST_F(SeniorHelpersTest, WrapTextSplitsAtWhitespaceRunsAndPacksGreedily) {
    struct WrapCase {
        const char* what;
        std::string text;
        int max_width;
        std::vector<std::string> lines;
    };
    const int pair = width_of("가 나");
    const WrapCase cases[] = {
        {"empty text", "", 100, {""}},
        {"whitespace only", " \t\r\n\v\f  ", 100, {""}},
        {"room for one word only", "가 나", pair - 1, {"가", "나"}},
        {"exactly as wide as allowed", "가 나", pair, {"가 나"}},
        {"no room at all", "가 나", -5, {"가", "나"}},
        {"line break and runs of spaces", "  가는 말이\n고와야   오는\t\t말이\r\n곱다 ", 10000, {PROVERB}},
        {"ideographic space", "가\xE3\x80\x80나", 10000, {"가 나"}},
        {"one word wider than allowed", "가나다라마바사", 10, {"가나다라마바사"}},
        {"a wide word between short ones", "가 가나다라마바사 나", pair + 20, {"가", "가나다라마바사", "나"}},
        {"proverb in a narrow column", PROVERB, width_of("가는 말이 고와야"), {"가는 말이 고와야", "오는 말이 곱다"}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wrap_text(c.text, font_, c.max_width), c.lines);
    }
}

TEST_F(SeniorHelpersTest, WrapTextFillsEachLineAsFarAsTheNextWordAllows) {
    const std::vector<std::string> proverbs = {
        PROVERB, "낮말은 새가 듣고 밤말은 쥐가 듣는다", "세 살 버릇 여든까지 간다",
        "원숭이도 나무에서 떨어질 때가 있다", "천 리 길도 한 걸음부터"};
    for (const std::string& text : proverbs) {
        for (int max_width = 0; max_width <= 700; max_width += 23) {
            SCOPED_TRACE(testing::Message() << text << " at " << max_width);
            const std::vector<std::string> lines = wrap_text(text, font_, max_width);
            ASSERT_FALSE(lines.empty());
            std::string joined;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                joined += (i > 0 ? " " : "") + lines[i];
                // Too wide only when the line is one word.
                if (width_of(lines[i]) > max_width) {
                    EXPECT_EQ(lines[i].find(' '), std::string::npos) << lines[i];
                }
                // Greedy: the next line's first word did not fit on this one.
                if (i + 1 < lines.size()) {
                    const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
                    EXPECT_GT(width_of(lines[i] + " " + next_word), max_width) << lines[i];
                }
            }
            EXPECT_EQ(joined, text);
        }
    }
}

// ---------------------------------------------------------------------------
// Wrapped text blocks

TEST_F(SeniorHelpersTest, WrappedTextLinesSitOneLineSizePlusGapApartInTheCentredBlock) {
    struct BlockCase {
        const char* what;
        std::string text;
        Rect rect;
        int line_gap;
        TextAlign align;
        std::size_t line_count;
        int first_top;  // worked out by hand from a line size of 40
    };
    const BlockCase cases[] = {
        // Two lines: 2 * 48 - 8 = 88 high; (201 - 88) / 2 = 56.
        {"centred", PROVERB, {41, 30, 301, 201}, 8, TextAlign::center, 2, 86},
        {"flush left", PROVERB, {41, 30, 301, 201}, 8, TextAlign::left, 2, 86},
        {"unknown alignment centres", PROVERB, {41, 30, 301, 201}, 8, static_cast<TextAlign>(7), 2, 86},
        // No gap: 80 high; (201 - 80) / 2 = 60.
        {"no gap", PROVERB, {41, 30, 301, 201}, 0, TextAlign::center, 2, 90},
        // A wide gap: 2 * 60 - 20 = 100 high; (200 - 100) / 2 = 50.
        {"wide gap", PROVERB, {41, 30, 301, 200}, 20, TextAlign::left, 2, 80},
        // Three lines, 3 * 48 - 8 = 136 high, in a rectangle 50 high: from its top.
        {"taller than the rectangle", PROVERB, {60, 40, 200, 50}, 8, TextAlign::center, 3, 40},
        {"taller, flush left", PROVERB, {60, 40, 200, 50}, 8, TextAlign::left, 3, 40},
        // One line (40 high) in a rectangle exactly as high.
        {"exactly one line high", PROVERB, {20, 100, 600, 40}, 8, TextAlign::center, 1, 100},
        // A line of odd width (297): its half rounds down. (201 - 40) / 2 = 80.
        {"odd line width", "이번 단계 점수 4 / 5", {41, 30, 301, 201}, 8, TextAlign::center, 1, 110},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = wrap_text(c.text, font_, c.rect.width);
        ASSERT_EQ(lines.size(), c.line_count);

        TestSurface drawn(640, 300);
        drawn.clear(BACKGROUND);
        draw_wrapped_text(drawn.get(), c.text, font_, INK, c.rect, c.line_gap, c.align);

        TestSurface expected(640, 300);
        expected.clear(BACKGROUND);
        int top = c.first_top;
        for (const std::string& line : lines) {
            const int w = width_of(line);
            const int left = c.align == TextAlign::left ? c.rect.x : c.rect.x + c.rect.width / 2 - w / 2;
            blit_text(expected, font_, line, left, top);
            top += 40 + c.line_gap;
        }
        EXPECT_EQ(differing_pixels(drawn, expected), 0);
    }
}

TEST_F(SeniorHelpersTest, WrappedTextIsSpacedByTheLineSizeNotByTheImageHeight) {
    if (!std::filesystem::exists(NANUM_SQUARE)) GTEST_SKIP() << "NanumSquare is not installed";
    const FontHandle square = open_font(NANUM_SQUARE, 38);
    ASSERT_TRUE(square);
    ASSERT_EQ(square.line_size(), 44);
    ASSERT_EQ(square.height(), 42);

    const Rect rect{30, 20, 230, 260};
    const std::vector<std::string> lines = wrap_text(PROVERB, square, rect.width);
    ASSERT_EQ(lines.size(), 3u);
    TestSurface drawn(300, 300);
    drawn.clear(BACKGROUND);
    draw_wrapped_text(drawn.get(), PROVERB, square, INK, rect);

    // 3 * 52 - 8 = 148 high; (260 - 148) / 2 = 56, so the tops are 76, 128 and 180.
    TestSurface expected(300, 300);
    expected.clear(BACKGROUND);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SurfacePtr image = square.render(lines[i], INK);
        ASSERT_NE(image, nullptr);
        SDL_Rect where{rect.x + rect.width / 2 - image->w / 2, 76 + 52 * static_cast<int>(i), image->w, image->h};
        SDL_BlitSurface(image.get(), nullptr, expected.get(), &where);
    }
    EXPECT_EQ(differing_pixels(drawn, expected), 0);
}

TEST_F(SeniorHelpersTest, WrappedTextWithoutWordsDrawsNothing) {
    for (const char* text : {"", "   ", "\n\t "}) {
        TestSurface drawn(200, 100);
        drawn.clear(BACKGROUND);
        draw_wrapped_text(drawn.get(), text, font_, INK, {10, 10, 180, 80});
        TestSurface untouched(200, 100);
        untouched.clear(BACKGROUND);
        EXPECT_EQ(differing_pixels(drawn, untouched), 0) << '"' << text << '"';
    }
}

// ---------------------------------------------------------------------------
// Robustness

TEST_F(SeniorHelpersTest, NullSurfacesMissingFontsAndFarAwayTextAreQuiet) {
    const FontHandle no_font;
    draw_panel(nullptr, {0, 0, 50, 50}, FILL, BORDER);
    draw_button(nullptr, {0, 0, 50, 50}, "가", font_, FILL, BORDER, INK);
    draw_wrapped_text(nullptr, PROVERB, font_, INK, {0, 0, 50, 50});
    EXPECT_EQ(wrap_text(PROVERB, no_font, 10), std::vector<std::string>{PROVERB});

    TestSurface s(100, 60);
    s.clear(BACKGROUND);
    TestSurface untouched(100, 60);
    untouched.clear(BACKGROUND);
    draw_wrapped_text(s.get(), PROVERB, no_font, INK, {0, 0, 100, 60});
    draw_wrapped_text(s.get(), PROVERB, font_, INK, {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX}, INT_MAX);
    draw_wrapped_text(s.get(), PROVERB, font_, INK, {INT_MIN, INT_MIN, 10, 10}, INT_MIN);
    draw_wrapped_text(s.get(), PROVERB, font_, INK, {0, 2000, 100, -5000}, 8, TextAlign::left);
    draw_button(s.get(), {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX}, PROVERB, font_, FILL, BORDER, INK);
    draw_button(s.get(), {INT_MIN, INT_MIN, 3, 3}, PROVERB, font_, FILL, BORDER, INK);
    EXPECT_EQ(differing_pixels(s, untouched), 0);
}

// ---------------------------------------------------------------------------
// Grids

TEST(GridRects, CellsComeInRowOrderWithTruncatedSizes) {
    struct GridCase {
        const char* what;
        Rect area;
        int count;
        int columns;
        std::optional<int> item_height;
        int gap;
        std::vector<Rect> cells;
    };
    const GridCase cases[] = {
        {"four options in one column",
         {160, 300, 1120, 400},
         4,
         1,
         std::nullopt,
         16,
         {{160, 300, 1120, 88}, {160, 404, 1120, 88}, {160, 508, 1120, 88}, {160, 612, 1120, 88}}},
        {"a short last row", {10, 20, 101, 51}, 3, 2, std::nullopt, 10, {{10, 20, 45, 20}, {65, 20, 45, 20}, {10, 50, 45, 20}}},
        {"fixed cell height", {10, 20, 101, 51}, 3, 2, 30, 10, {{10, 20, 45, 30}, {65, 20, 45, 30}, {10, 60, 45, 30}}},
        // (10 - 32) / 3 and (10 - 48) / 4 truncate toward zero: -7 and -9, not -8 and -10.
        {"gaps wider than the area, across", {0, 0, 10, 10}, 2, 3, std::nullopt, 16, {{0, 0, -7, 10}, {9, 0, -7, 10}}},
        {"gaps wider than the area, down",
         {0, 0, 10, 10},
         4,
         1,
         std::nullopt,
         16,
         {{0, 0, 10, -9}, {0, 7, 10, -9}, {0, 14, 10, -9}, {0, 21, 10, -9}}},
        {"fewer cells than columns", {0, 0, 300, 90}, 1, 3, std::nullopt, 0, {{0, 0, 100, 90}}},
        {"no cells", {0, 0, 300, 90}, 0, 3, std::nullopt, 16, {}},
        {"a negative count", {0, 0, 300, 90}, -2, 3, std::nullopt, 16, {}},
        {"no columns reads as one", {0, 0, 300, 90}, 2, 0, std::nullopt, 10, {{0, 0, 300, 40}, {0, 50, 300, 40}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(get_grid_rects(c.area, c.count, c.columns, c.item_height, c.gap), c.cells);
    }
}

}  // namespace
}  // namespace boramsol
