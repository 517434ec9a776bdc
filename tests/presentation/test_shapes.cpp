// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "presentation/shapes.h"
#include "tests/support/surface_test_support.h"

using boramsol::Color;
using boramsol::Rect;
using boramsol::test_support::effective_radius;
using boramsol::test_support::in_rounded_band;
using boramsol::test_support::in_rounded_shape;
using boramsol::test_support::TestSurface;

namespace {

// The three colours stay apart even when packed to 16 bits. In RGB565, BACKGROUND becomes (30, 58,
// 27), FILL (31, 63, 31) and BORDER (0, 0, 31), so a pixel of one cannot pass for another.
const Color BACKGROUND{240, 232, 220};
const Color FILL{255, 255, 255};
const Color BORDER{0, 0, 255};

// Two 32-bit layouts and one 16-bit layout, so that the drawing code is run with both four and two
// bytes per pixel.
const Uint32 FORMATS[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565};

struct ShapeCase {
    Rect rect;
    int radius;
};

// Drawn on a 40 x 30 surface: odd and even sizes, radii from none to far too large,
// and rectangles hanging off every side.
const ShapeCase SHAPES[] = {
    {{5, 4, 20, 14}, 0},   {{5, 4, 20, 14}, 5},   {{3, 3, 17, 11}, 4},  {{2, 2, 9, 7}, 50},
    {{10, 10, 1, 1}, 3},   {{6, 5, 24, 18}, -4},  {{4, 6, 30, 2}, 1},   {{-7, -5, 20, 16}, 6},
    {{30, 20, 25, 25}, 8}, {{-3, 8, 46, 10}, 30}, {{12, 0, 9, 30}, 2},
};

// Returns a Message rather than a string, so a caller can stream more onto it, as the outline
// tests do with the width. The radius is printed as listed, before any limiting, so -4 and 50 show
// up as they stand in SHAPES.
testing::Message describe(const ShapeCase& c, Uint32 format) {
    return testing::Message() << SDL_GetPixelFormatName(format) << " rect (" << c.rect.x << ", " << c.rect.y << ", "
                              << c.rect.width << ", " << c.rect.height << ") radius " << c.radius;
}

// Every pixel of `s` is `on` where `expected` holds and BACKGROUND elsewhere.
template <typename Pred>
void expect_pixels(const TestSurface& s, Color on, Pred expected) {
    int wrong = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const Color want = expected(x, y) ? on : BACKGROUND;
            // The && keeps matching pixels from raising the count. Only the first five mismatches
            // are named, but the counting goes on: with 12 wrong pixels there are five messages
            // and the final check reports 12.
            if (!s.is(x, y, want) && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") wrong";
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(RoundedRectFill, CoversExactlyTheRoundedShape) {
    for (Uint32 format : FORMATS) {
        for (const auto& c : SHAPES) {
            SCOPED_TRACE(describe(c, format));
            TestSurface s(40, 30, format);
            s.clear(BACKGROUND);
            boramsol::fill_rounded_rect(s.get(), c.rect, FILL, c.radius);
            expect_pixels(s, FILL, [&](int x, int y) { return in_rounded_shape(c.rect, c.radius, x, y); });
            // From radius 2 on the corner pixel itself is cut away.
            if (effective_radius(c.rect, c.radius) >= 2 && c.rect.x >= 0 && c.rect.y >= 0) {
                // The corner can be probed only if it lies on the surface. {-7, -5, 20, 16} has
                // its corner outside, hence the tests for x and y. No upper bound is tested,
                // because every x in SHAPES is below 40 and every y below 30; a new case starting
                // further out would need one.
                EXPECT_TRUE(s.is(c.rect.x, c.rect.y, BACKGROUND));
            }
        }
    }
}

TEST(RoundedRectFill, ZeroRadiusFillsTheWholeRect) {
    TestSurface s(40, 30);
    s.clear(BACKGROUND);
    const Rect r{3, 7, 11, 5};
    boramsol::fill_rounded_rect(s.get(), r, FILL, 0);
    // Compares with Rect::contains and not with the rounded helper, so this case does not depend
    // on that helper's handling of radius 0. Here the filled part is columns 3 to 13 and rows 7 to
    // 11.
    expect_pixels(s, FILL, [&](int x, int y) { return r.contains(x, y); });
}

TEST(RoundedRectOutline, IsTheBandBetweenShapeAndInnerShape) {
    for (Uint32 format : FORMATS) {
        for (const auto& c : SHAPES) {
            // The larger widths leave no room for an inner shape in many of the cases: 9 on both
            // sides of the 17 x 11 rectangle needs 18 rows where there are 11.
            for (int width : {1, 2, 3, 5, 9, 100}) {
                SCOPED_TRACE(describe(c, format) << " width " << width);
                TestSurface s(40, 30, format);
                s.clear(BACKGROUND);
                boramsol::outline_rounded_rect(s.get(), c.rect, BORDER, width, c.radius);
                expect_pixels(s, BORDER,
                              [&](int x, int y) { return in_rounded_band(c.rect, c.radius, width, x, y); });
            }
        }
    }
}

TEST(RoundedRectOutline, FillPlusOutlineCoversTheShapeWithTheBorderOnItsEdge) {
    for (const auto& c : SHAPES) {
        for (int width : {1, 2, 4}) {
            SCOPED_TRACE(describe(c, SDL_PIXELFORMAT_ARGB8888) << " width " << width);
            TestSurface s(40, 30);
            s.clear(BACKGROUND);
            boramsol::fill_rounded_rect(s.get(), c.rect, FILL, c.radius);
            // The outline has to come second. Drawn first, it would be painted over by the fill,
            // which covers the same shape including its edge.
            boramsol::outline_rounded_rect(s.get(), c.rect, BORDER, width, c.radius);
            for (int y = 0; y < s.height(); ++y) {
                for (int x = 0; x < s.width(); ++x) {
                    if (!in_rounded_shape(c.rect, c.radius, x, y)) {
                        // ASSERT ends the whole test at the first bad pixel, so one misplaced edge
                        // does not produce a message for each pixel, shape and width.
                        ASSERT_TRUE(s.is(x, y, BACKGROUND)) << x << "," << y;
                        continue;
                    }
                    // A gap between the fill and the outline would leave BACKGROUND inside the
                    // shape and fail here.
                    ASSERT_TRUE(s.is(x, y, FILL) || s.is(x, y, BORDER)) << x << "," << y;
                    // No fill may show on the shape's edge: a pixel next to the outside is border.
                    const bool on_edge = !in_rounded_shape(c.rect, c.radius, x - 1, y) ||
                                         !in_rounded_shape(c.rect, c.radius, x + 1, y) ||
                                         !in_rounded_shape(c.rect, c.radius, x, y - 1) ||
                                         !in_rounded_shape(c.rect, c.radius, x, y + 1);
                    // The neighbours are tested against the shape, not the surface. For {-7, -5,
                    // 20, 16} the pixel (0, 3) has (-1, 3) on its left, which is off the surface
                    // but still in the shape, so column 0 does not count as an edge there.
                    if (on_edge) {
                        ASSERT_TRUE(s.is(x, y, BORDER)) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(RoundedRectOutline, ZeroRadiusIsAPlainFrame) {
    const Rect r{4, 3, 21, 17};
    for (int width : {1, 3, 6}) {
        SCOPED_TRACE(width);
        TestSurface s(40, 30);
        s.clear(BACKGROUND);
        boramsol::outline_rounded_rect(s.get(), r, BORDER, width, 0);
        // The rectangle ends before column 25 and row 20. At width 3 the frame is columns 4 to 6
        // and 22 to 24 and rows 3 to 5 and 17 to 19; even width 6 leaves an open middle of 9 x 5.
        expect_pixels(s, BORDER, [&](int x, int y) {
            return r.contains(x, y) && (x < r.x + width || x >= r.right() - width || y < r.y + width ||
                                        y >= r.bottom() - width);
        });
    }
}

TEST(RoundedRectOutline, StaysWithinItsWidthAlongTheStraightEdges) {
    const Rect r{2, 2, 34, 24};
    const int radius = 7;
    const int width = 3;
    TestSurface s(40, 30);
    s.clear(BACKGROUND);
    boramsol::outline_rounded_rect(s.get(), r, BORDER, width, radius);
    // Rows 9 to 18 lie clear of the rounded corners, so the border there must be exactly columns 2
    // to 4 and 33 to 35. Comparing with `band` also fails if border colour shows in the middle.
    for (int y = r.y + radius; y < r.bottom() - radius; ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            const bool band = x < r.x + width || x >= r.right() - width;
            EXPECT_EQ(s.is(x, y, BORDER), band) << x << "," << y;
        }
    }
    // The same check turned round: in columns 9 to 28 the border is rows 2 to 4 and 23 to 25.
    for (int x = r.x + radius; x < r.right() - radius; ++x) {
        for (int y = r.y; y < r.bottom(); ++y) {
            const bool band = y < r.y + width || y >= r.bottom() - width;
            EXPECT_EQ(s.is(x, y, BORDER), band) << x << "," << y;
        }
    }
}

TEST(RoundedRectOutline, NoWidthDrawsNothingAndAWideOneFillsTheShape) {
    const Rect r{5, 4, 20, 13};
    // INT_MIN has no positive counterpart in an int, so code that negated the width before testing
    // it would overflow.
    for (int width : {0, -1, INT_MIN}) {
        TestSurface s(40, 30);
        s.clear(BACKGROUND);
        boramsol::outline_rounded_rect(s.get(), r, BORDER, width, 4);
        expect_pixels(s, BORDER, [](int, int) { return false; });
    }
    // 7 is the smallest width that closes a height of 13, since 2 * 7 = 14, while 6 would leave
    // one row open. Twice INT_MAX does not fit in an int, so the width has to be limited before it
    // is doubled.
    for (int width : {7, 50, INT_MAX}) {
        SCOPED_TRACE(width);
        TestSurface s(40, 30);
        s.clear(BACKGROUND);
        boramsol::outline_rounded_rect(s.get(), r, BORDER, width, 4);
        expect_pixels(s, BORDER, [&](int x, int y) { return in_rounded_shape(r, 4, x, y); });
    }
}

TEST(RoundedRectRobustness, NullSurfaceEmptyAndHugeRectsAreSafe) {
    // There is no pixel to inspect without a surface; these two calls pass by returning.
    boramsol::fill_rounded_rect(nullptr, {0, 0, 10, 10}, FILL, 3);
    boramsol::outline_rounded_rect(nullptr, {0, 0, 10, 10}, BORDER, 2, 3);

    // Negative sizes count as empty and are not flipped: {20, 20, -30, -30} must not turn into a
    // square reaching up and left from (20, 20). In the last entry x + width is below the int
    // range.
    const std::vector<Rect> empty = {{5, 5, 0, 10}, {5, 5, 10, 0}, {5, 5, -10, 8}, {20, 20, -30, -30},
                                     {INT_MIN, INT_MIN, INT_MIN, INT_MIN}};
    for (const Rect& r : empty) {
        TestSurface s(40, 30);
        s.clear(BACKGROUND);
        boramsol::fill_rounded_rect(s.get(), r, FILL, 4);
        boramsol::outline_rounded_rect(s.get(), r, BORDER, 2, 4);
        // With a predicate that is false everywhere, the colour passed in is never used and each
        // pixel must be BACKGROUND. One check therefore covers both the fill and the BORDER
        // outline.
        expect_pixels(s, FILL, [](int, int) { return false; });
    }

    // Entirely off the surface, on every side.
    for (const Rect& r : std::vector<Rect>{{-50, 0, 20, 20}, {45, 0, 20, 20}, {0, -40, 20, 20}, {0, 35, 5, 5},
                                           {INT_MAX, INT_MAX, INT_MAX, INT_MAX}}) {
        TestSurface s(40, 30);
        s.clear(BACKGROUND);
        boramsol::fill_rounded_rect(s.get(), r, FILL, 4);
        // For the INT_MAX rectangle x + width lies past the int range; a sum that wrapped round
        // could bring the shape back onto the surface.
        boramsol::outline_rounded_rect(s.get(), r, FILL, 3, 4);
        expect_pixels(s, FILL, [](int, int) { return false; });
    }

    // Far larger than the surface: square corners cover it all, and a band whose
    // inner edge crosses the surface shows exactly that far in.
    TestSurface s(40, 30);
    s.clear(BACKGROUND);
    // INT_MIN / 2 is -1073741824, and adding INT_MAX gives a right edge of 1073741823, so the
    // surface lies deep inside the rectangle while its edges still fit in an int.
    boramsol::fill_rounded_rect(s.get(), {INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX}, FILL, 0);
    expect_pixels(s, FILL, [](int, int) { return true; });

    s.clear(BACKGROUND);
    const Rect big{-1000, -1000, 2000000000, 2000000000};
    boramsol::outline_rounded_rect(s.get(), big, FILL, 1010, 5);
    // The band starts at -1000 and is 1010 wide, so it ends before column 10 and row 10. The far
    // sides lie near 2000000000 and do not reach the surface.
    expect_pixels(s, FILL, [](int x, int y) { return x < 10 || y < 10; });

    // A huge radius on a huge rectangle: the surface lies in the cut-off corner.
    s.clear(BACKGROUND);
    boramsol::fill_rounded_rect(s.get(), {0, 0, INT_MAX, INT_MAX}, FILL, INT_MAX);
    // Drawn over the fill without clearing, so the one check below holds for both calls.
    boramsol::outline_rounded_rect(s.get(), {0, 0, INT_MAX, INT_MAX}, FILL, INT_MAX, INT_MAX);
    expect_pixels(s, FILL, [](int, int) { return false; });
}

TEST(RoundedRectRobustness, RespectsTheSurfaceClipRectangle) {
    TestSurface s(40, 30);
    s.clear(BACKGROUND);
    const SDL_Rect clip{10, 5, 12, 8};
    // Set after clear(), so that the background reaches the whole surface and not just the clip
    // area.
    SDL_SetClipRect(s.get(), &clip);
    boramsol::fill_rounded_rect(s.get(), {0, 0, 40, 30}, FILL, 0);
    // The clip starts at (10, 5) and is 12 x 8, so the exclusive limits are 10 + 12 = 22 and 5 + 8
    // = 13.
    expect_pixels(s, FILL, [](int x, int y) { return x >= 10 && x < 22 && y >= 5 && y < 13; });
}

TEST(RoundedRectHelpers, ToSdlKeepsEveryField) {
    // Four different values, one of them negative, so swapped fields or a clamped x would show.
    const SDL_Rect r = boramsol::to_sdl({-3, 4, 50, 7});
    EXPECT_EQ(r.x, -3);
    EXPECT_EQ(r.y, 4);
    EXPECT_EQ(r.w, 50);
    EXPECT_EQ(r.h, 7);
}
