// SPDX-License-Identifier: Apache-2.0
#pragma once
// Arrow-key focus among on-screen rectangles, and the ring that marks the focused one.
// The move is decided by where the rectangles' centres lie; list order only breaks
// ties. Nothing is kept here: the caller holds the focused index.

#include <SDL.h>

#include <optional>
#include <vector>

#include "common/color.h"
#include "common/rect.h"

namespace boramsol {

// The new focus after an arrow key: the nearest rectangle along the key's direction
// (then the best aligned across it, then the lower index). When nothing lies that
// way the focus stays put (or goes to an earlier rectangle with the very same
// centre); it never wraps round. An absent or out-of-range index counts as 0, an
// empty list gives 0, and any key other than the four arrows keeps the focus.
int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current_index, SDL_Keycode key);

// Outlines the ring around `rect`: its outer edge `padding` pixels beyond each edge
// of the rectangle, `width` pixels wide, corners rounded by focus_ring_radius.
// Nothing is filled, so the rectangle underneath stays visible.
void draw_rect_focus(SDL_Surface* screen, const Rect& rect, Color color, int padding = 6, int width = 4,
                     int radius = 18);

// The ring's outer rectangle: `rect` grown by `padding` on every side.
Rect focus_ring_rect(const Rect& rect, int padding);

// The ring's corner radius: the wanted radius, at most half the ring's width and
// half its height (rounded down), but never under 8.
int focus_ring_radius(const Rect& ring, int radius);

}  // namespace boramsol
