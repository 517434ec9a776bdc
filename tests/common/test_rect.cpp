// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "common/rect.h"

using boramsol::Point;
using boramsol::Rect;

TEST(Rect, DerivedValuesRoundHalvesDown) {
    struct Case {
        Rect rect;
        int right, bottom, centerx, centery;
    };
    const Case cases[] = {
        {{3, 4, 5, 7}, 8, 11, 5, 7},           // odd sizes: halves 2 and 3
        {{160, 436, 1120, 88}, 1280, 524, 720, 480},
        {{-9, -4, 1, 3}, -8, -1, -9, -3},      // negative position
        {{10, 10, -5, -3}, 5, 7, 7, 8},        // negative sizes: -5/2 -> -3, -3/2 -> -2
        {{0, 0, 0, 0}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.width << ","
                                        << c.rect.height);
        EXPECT_EQ(c.rect.left(), c.rect.x);
        EXPECT_EQ(c.rect.top(), c.rect.y);
        EXPECT_EQ(c.rect.right(), c.right);
        EXPECT_EQ(c.rect.bottom(), c.bottom);
        EXPECT_EQ(c.rect.centerx(), c.centerx);
        EXPECT_EQ(c.rect.centery(), c.centery);
        EXPECT_EQ(c.rect.center(), (Point{c.centerx, c.centery}));
    }
}

TEST(Rect, InflateMovesTheCornerByHalfTruncatedTowardZero) {
    const Rect base{10, 20, 30, 40};
    struct Case {
        int dw, dh;
        Rect expected;
    };
    const Case cases[] = {
        {0, 0, {10, 20, 30, 40}},
        {12, 12, {4, 14, 42, 52}},    // the focus ring: 6 beyond each edge
        {3, 5, {9, 18, 33, 45}},      // odd growth: corner moves 1 and 2
        {-3, -3, {11, 21, 27, 37}},   // odd shrink: corner moves 1, not 2
        {-1, 1, {10, 20, 29, 41}},    // +-1 leaves the corner in place
        {-4, 7, {12, 17, 26, 47}},
        {-40, -50, {30, 45, -10, -10}},  // shrinking past zero gives a negative size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "inflate(" << c.dw << ", " << c.dh << ")");
        EXPECT_EQ(base.inflate(c.dw, c.dh), c.expected);
    }
}

TEST(Rect, ContainsIncludesTheLeftAndTopEdgesOnly) {
    const Rect r{10, 20, 5, 3};
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true}, {14, 22, true}, {12, 21, true},
        {15, 20, false}, {10, 23, false}, {9, 20, false}, {10, 19, false}, {15, 23, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.contains(c.x, c.y), c.inside);
        EXPECT_EQ(r.contains(Point{c.x, c.y}), c.inside);
    }
    EXPECT_FALSE((Rect{0, 0, 0, 0}).contains(0, 0));
    EXPECT_FALSE((Rect{0, 0, 1, 0}).contains(0, 0));
    EXPECT_FALSE((Rect{5, 5, -3, -3}).contains(4, 4));
    EXPECT_TRUE((Rect{0, 0, 1, 1}).contains(0, 0));
}

TEST(Rect, AnchorsPlaceTheNamedPoint) {
    const Point p{100, 50};
    EXPECT_EQ(Rect::from_center(p, 7, 5), (Rect{97, 48, 7, 5}));
    EXPECT_EQ(Rect::from_center(p, 7, 5).center(), p);
    EXPECT_EQ(Rect::from_center(p, 8, 6), (Rect{96, 47, 8, 6}));
    EXPECT_EQ(Rect::from_center(p, 8, 6).center(), p);
    EXPECT_EQ(Rect::from_midtop(p, 7, 5), (Rect{97, 50, 7, 5}));
    EXPECT_EQ(Rect::from_topright(p, 7, 5), (Rect{93, 50, 7, 5}));
    EXPECT_EQ(Rect::from_topright(p, 7, 5).right(), p.x);
    EXPECT_EQ(Rect::from_topleft(p, 7, 5), (Rect{100, 50, 7, 5}));
}
