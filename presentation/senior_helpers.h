// SPDX-License-Identifier: Apache-2.0
#pragma once
// Large-type drawing helpers for the quiz screens: a rounded panel with a border, a
// button with one centred label, greedy word wrapping measured in pixels, a block of
// wrapped text centred in a rectangle, and a grid of equal rectangles. Nothing is
// kept between calls; texts too wide or too tall run past their rectangles.

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"
#include "common/rect.h"
#include "platform/font.h"

namespace boramsol {

// Fills `rect` with rounded corners and outlines it `border_width` pixels wide just
// inside its edge, so the panel covers exactly `rect`.
void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius = 20, int border_width = 2);

// A panel with radius 18 and a 3-pixel outline, and the label in one line centred on
// the rectangle's centre. An empty label draws no text.
void draw_button(SDL_Surface* screen, const Rect& rect, std::string_view label, const FontHandle& font,
                 Color fill_color, Color border_color, Color text_color);

// Words split at any run of whitespace (ASCII spaces, tabs and line breaks, and the
// other Unicode spaces), packed greedily into lines no wider than `max_width`, words
// joined by one space; a word wider than that stands alone, unbroken. Never empty: no
// words gives one empty line.
std::vector<std::string> wrap_text(std::string_view text, const FontHandle& font, int max_width);

enum class TextAlign { center, left };

// wrap_text to the rectangle's width; lines line_size + line_gap apart, the block
// centred vertically (never starting above the rectangle's top), each line centred
// horizontally or flush left. Any alignment other than `left` centres.
void draw_wrapped_text(SDL_Surface* screen, std::string_view text, const FontHandle& font, Color color,
                       const Rect& rect, int line_gap = 8, TextAlign align = TextAlign::center);

// `count` equal cells in rows of `columns`, `gap` apart, in row order; the cell height
// is `item_height` when given, else the area's height shared among the rows. Sizes
// truncate toward zero; fewer than one column reads as one, a count under one gives
// no cells.
std::vector<Rect> get_grid_rects(const Rect& area_rect, int count, int columns,
                                 std::optional<int> item_height = std::nullopt, int gap = 16);

}  // namespace boramsol
