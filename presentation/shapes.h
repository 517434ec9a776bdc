// SPDX-License-Identifier: Apache-2.0
#pragma once
// Rectangles with rounded corners, filled or outlined in one opaque colour. Panels,
// buttons, plates and the focus ring are all drawn with these two.
//
// The shape is the rectangle with each corner cut to a quarter circle of radius r,
// where r is the wanted radius held between 0 and half the shorter side. A pixel
// belongs to it when its centre lies inside the rectangle and, in a corner square,
// within r of that corner's circle centre. Nothing is anti-aliased.

#include <SDL.h>

#include "common/color.h"
#include "common/rect.h"

namespace boramsol {

// The same rectangle as SDL spells it.
SDL_Rect to_sdl(const Rect& rect);

// Fills the rounded rectangle. A null surface or an empty rectangle draws nothing;
// whatever lies off the surface (or outside its clip rectangle) is skipped.
void fill_rounded_rect(SDL_Surface* screen, const Rect& rect, Color color, int radius);

// Draws the band `width` pixels wide just inside the rounded rectangle's edge: its
// pixels that are not in the inner shape (the rectangle shrunk by `width` on every
// side, radius reduced by `width`, at least 0). A fill of the same rectangle plus
// this outline covers exactly the rectangle; with radius 0 the band is a plain
// frame. A width of 0 or less draws nothing; a width reaching past the centre fills
// the whole shape.
void outline_rounded_rect(SDL_Surface* screen, const Rect& rect, Color color, int width, int radius);

}  // namespace boramsol
