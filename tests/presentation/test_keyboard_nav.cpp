// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "presentation/keyboard_nav.h"
#include "presentation/shapes.h"
#include "tests/support/surface_test_support.h"

using boramsol::Color;
using boramsol::move_rect_focus;
using boramsol::Point;
using boramsol::Rect;
using boramsol::test_support::in_rounded_band;
using boramsol::test_support::in_rounded_shape;
using boramsol::test_support::TestSurface;

namespace {

const SDL_Keycode ARROWS[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};

const char* key_name(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        default: return "other";
    }
}

// Row `focus` of a table gives the result of Up, Down, Left and Right from that focus.
void expect_moves(const std::vector<Rect>& rects, const std::vector<std::vector<int>>& table) {
    for (std::size_t focus = 0; focus < table.size(); ++focus) {
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(move_rect_focus(rects, static_cast<int>(focus), ARROWS[k]), table[focus][k])
                << "focus " << focus << ", key " << key_name(ARROWS[k]);
        }
    }
}

// Rectangles of assorted sizes placed by their centres.
std::vector<Rect> centred_at(const std::vector<Point>& centres) {
    std::vector<Rect> rects;
    int size = 10;
    for (const Point& c : centres) {
        rects.push_back(Rect::from_center(c, size, size + 4));
        size += 6;
    }
    return rects;
}

std::vector<Rect> single_column() {
    std::vector<Rect> rects;
    for (int i = 0; i < 4; ++i) rects.push_back({160, 436 + 112 * i, 1120, 88});
    return rects;
}

}  // namespace

TEST(FocusMove, SingleColumnMovesOnlyUpAndDown) {
    //                           Up Down Left Right
    expect_moves(single_column(), {{0, 1, 0, 0},    //
                                   {0, 2, 1, 1},    //
                                   {1, 3, 2, 2},    //
                                   {2, 3, 3, 3}});
}

TEST(FocusMove, GridMovesAlongRowsAndColumns) {
    const std::vector<Rect> grid = {{0, 0, 500, 100}, {524, 0, 500, 100}, {0, 124, 500, 100}, {524, 124, 500, 100}};
    //              Up Down Left Right
    expect_moves(grid, {{0, 2, 0, 1},    //
                        {1, 3, 0, 1},    //
                        {0, 2, 2, 3},    //
                        {1, 3, 2, 3}});
}

TEST(FocusMove, EmptyListGivesZero) {
    for (SDL_Keycode key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE}) {
        for (std::optional<int> focus : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{3},
                                         std::optional<int>{-1}}) {
            EXPECT_EQ(move_rect_focus({}, focus, key), 0) << key_name(key);
        }
    }
}

TEST(FocusMove, AbsentOrOutOfRangeIndexCountsAsZero) {
    const auto rects = single_column();
    for (std::optional<int> focus : {std::optional<int>{}, std::optional<int>{-1}, std::optional<int>{4},
                                     std::optional<int>{INT_MIN}, std::optional<int>{INT_MAX}}) {
        EXPECT_EQ(move_rect_focus(rects, focus, SDLK_DOWN), 1);
        EXPECT_EQ(move_rect_focus(rects, focus, SDLK_UP), 0);
        EXPECT_EQ(move_rect_focus(rects, focus, SDLK_LEFT), 0);
    }
}

TEST(FocusMove, NearerAlongTheDirectionBeatsBetterAligned) {
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {100, 80}, {200, 0}}), 0, SDLK_RIGHT), 1);
    // The same the other way round in the list, and along the vertical axis.
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {200, 0}, {100, 80}}), 0, SDLK_RIGHT), 2);
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {0, -200}, {-90, -100}}), 0, SDLK_UP), 2);
}

TEST(FocusMove, SmallerOffsetAcrossBreaksATieAlongTheDirection) {
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {-100, 40}, {-100, -30}}), 0, SDLK_LEFT), 2);
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {-30, 100}, {40, 100}}), 0, SDLK_DOWN), 1);
}

TEST(FocusMove, EqualGeometryGoesToTheLowerIndex) {
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {100, -50}, {100, 50}}), 0, SDLK_RIGHT), 1);
    EXPECT_EQ(move_rect_focus(centred_at({{0, 0}, {100, 50}, {100, -50}}), 0, SDLK_RIGHT), 1);
    EXPECT_EQ(move_rect_focus(centred_at({{50, 0}, {0, 0}, {100, 0}, {50, 0}}), 3, SDLK_UP), 0);
}

TEST(FocusMove, ATargetLevelOnTheKeysAxisIsNeverACandidate) {
    // Straight below: only Down reaches it.
    const auto below = centred_at({{0, 0}, {0, 50}});
    //              Up Down Left Right
    expect_moves(below, {{0, 1, 0, 0},    //
                         {0, 1, 1, 1}});
    // Straight to the right: only Right reaches it.
    const auto beside = centred_at({{0, 0}, {60, 0}});
    expect_moves(beside, {{0, 0, 0, 1},    //
                          {1, 1, 0, 1}});
}

TEST(FocusMove, SharedCentreFallsBackToTheEarlierRect) {
    // 1 and 2 share the centre (0, 0); 0 lies to the right.
    const std::vector<Rect> rects = {Rect::from_center({500, 0}, 30, 30), Rect::from_center({0, 0}, 40, 40),
                                     Rect::from_center({0, 0}, 20, 10)};
    //              Up Down Left Right
    expect_moves(rects, {{0, 0, 1, 0},    //
                         {1, 1, 1, 0},    //
                         {1, 1, 1, 0}});
}

TEST(FocusMove, OtherKeysKeepTheFocus) {
    const auto rects = single_column();
    EXPECT_EQ(move_rect_focus(rects, 2, SDLK_SPACE), 2);
    EXPECT_EQ(move_rect_focus(rects, 3, SDLK_a), 3);
    EXPECT_EQ(move_rect_focus(rects, -1, SDLK_RETURN), 0);
}

TEST(FocusMove, FarFlungRectsDoNotOverflow) {
    const std::vector<Rect> rects = {{INT_MIN, 0, 10, 10}, {INT_MAX - 10, 0, 10, 10}, {0, INT_MAX - 10, 10, 10}};
    EXPECT_EQ(move_rect_focus(rects, 0, SDLK_RIGHT), 2);  // nearer along, however far across
    EXPECT_EQ(move_rect_focus(rects, 1, SDLK_LEFT), 2);
    EXPECT_EQ(move_rect_focus(rects, 1, SDLK_UP), 1);
    EXPECT_EQ(move_rect_focus(rects, 1, SDLK_DOWN), 2);
}

TEST(FocusRing, GeometryAroundTheOptions) {
    for (int i = 0; i < 4; ++i) {
        const Rect ring = boramsol::focus_ring_rect({160, 436 + 112 * i, 1120, 88}, 6);
        EXPECT_EQ(ring, (Rect{154, 430 + 112 * i, 1132, 100}));
        EXPECT_EQ(boramsol::focus_ring_radius(ring, 18), 18);
    }
}

TEST(FocusRing, CornerRadiusFollowsTheRingButNeverDropsUnderEight) {
    struct Case {
        Rect ring;
        int radius, expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, 18, 18}, {{0, 0, 30, 100}, 18, 15}, {{0, 0, 100, 31}, 18, 15},
        {{0, 0, 14, 14}, 18, 8},    {{0, 0, 100, 3}, 18, 8},   {{0, 0, 100, 100}, 4, 8},
        {{0, 0, 0, 0}, 18, 8},      {{0, 0, -20, 50}, 18, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boramsol::focus_ring_radius(c.ring, c.radius), c.expected)
            << c.ring.width << " x " << c.ring.height << ", radius " << c.radius;
    }
}

TEST(FocusRing, DrawsTheBandFromSixToTwoPixelsOutsideTheOption) {
    const Color background{246, 239, 226};
    const Color white{255, 255, 255};
    const Color accent{233, 176, 82};
    const Rect option{160, 436, 1120, 88};
    const Rect ring{154, 430, 1132, 100};
    const Rect gap_inner{158, 434, 1124, 92};

    // The option as the game draws it: a button with corner radius 18.
    TestSurface s(1440, 900);
    s.clear(background);
    boramsol::fill_rounded_rect(s.get(), option, white, 18);
    boramsol::draw_rect_focus(s.get(), option, accent);

    int wrong = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const bool corner_square = (x < ring.x + 18 || x >= ring.right() - 18) &&
                                       (y < ring.y + 18 || y >= ring.bottom() - 18);
            Color want = background;
            if (in_rounded_shape(option, 18, x, y)) {
                want = white;
            } else if (corner_square) {
                if (in_rounded_band(ring, 18, 4, x, y)) want = accent;
            } else if (ring.contains(x, y) && !gap_inner.contains(x, y)) {
                want = accent;  // the straight parts: 6 to 2 pixels outside the option
            }
            if (!s.is(x, y, want) && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") wrong";
        }
    }
    EXPECT_EQ(wrong, 0);

    // The corners are round: the outermost pixels stay background, the diagonal
    // point on the radius-18 arc is ring.
    for (const Point corner : {Point{154, 430}, Point{1285, 430}, Point{154, 529}, Point{1285, 529}}) {
        const int sx = corner.x == 154 ? 1 : -1;
        const int sy = corner.y == 430 ? 1 : -1;
        EXPECT_TRUE(s.is(corner.x, corner.y, background));
        EXPECT_TRUE(s.is(corner.x + 3 * sx, corner.y + 3 * sy, background));
        EXPECT_TRUE(s.is(corner.x + 5 * sx, corner.y + 5 * sy, accent));
    }
}

TEST(FocusRing, TinyAndDegenerateTargetsAreSafe) {
    const Color accent{233, 176, 82};
    const Color background{0, 0, 0};
    boramsol::draw_rect_focus(nullptr, {0, 0, 10, 10}, accent);

    // A 2 x 2 target: its 14 x 14 ring stays inside itself and keeps round corners.
    TestSurface s(40, 30);
    s.clear(background);
    boramsol::draw_rect_focus(s.get(), {20, 12, 2, 2}, accent);
    const Rect ring{14, 6, 14, 14};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (!ring.contains(x, y)) {
                ASSERT_TRUE(s.is(x, y, background)) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(s.is(14, 6, background));
    EXPECT_TRUE(s.is(20, 6, accent));
    EXPECT_TRUE(s.is(14, 12, accent));

    // An empty target still gets a ring; a padding that swallows the rectangle does not.
    s.clear(background);
    boramsol::draw_rect_focus(s.get(), {20, 15, 0, 0}, accent);
    EXPECT_TRUE(s.is(20, 9, accent));
    s.clear(background);
    boramsol::draw_rect_focus(s.get(), {10, 10, 10, 10}, accent, -20);
    boramsol::draw_rect_focus(s.get(), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, accent, INT_MAX, INT_MAX, INT_MAX);
    boramsol::draw_rect_focus(s.get(), {10, 10, 10, 10}, accent, 6, 0);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) ASSERT_TRUE(s.is(x, y, background)) << x << "," << y;
    }
}
