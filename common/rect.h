// SPDX-License-Identifier: Apache-2.0
#pragma once
// An axis-aligned rectangle of whole pixels.

namespace boramsol {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    constexpr int left() const { return x; }
    constexpr int top() const { return y; }
    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    // Halves round down (toward minus infinity), also for negative sizes.
    constexpr int centerx() const { return x + floor_half(width); }
    constexpr int centery() const { return y + floor_half(height); }
    constexpr Point center() const { return {centerx(), centery()}; }

    // Grows by (dw, dh) about the centre: the corner moves by dw/2, dh/2 (truncated
    // toward zero) the other way. A negative amount shrinks.
    constexpr Rect inflate(int dw, int dh) const {
        return {x - dw / 2, y - dh / 2, width + dw, height + dh};
    }

    constexpr bool contains(int px, int py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    constexpr bool contains(Point p) const { return contains(p.x, p.y); }

    // A rectangle of the given size placed by one of its anchor points.
    static constexpr Rect from_center(Point c, int w, int h) {
        return {c.x - floor_half(w), c.y - floor_half(h), w, h};
    }
    static constexpr Rect from_midtop(Point p, int w, int h) { return {p.x - floor_half(w), p.y, w, h}; }
    static constexpr Rect from_topright(Point p, int w, int h) { return {p.x - w, p.y, w, h}; }
    static constexpr Rect from_topleft(Point p, int w, int h) { return {p.x, p.y, w, h}; }

    static constexpr int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
};

}  // namespace boramsol
