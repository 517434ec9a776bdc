// SPDX-License-Identifier: Apache-2.0
#pragma once
// Small software surfaces for drawing tests, and an independent model of which
// pixels a rounded rectangle covers.

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "common/color.h"
#include "common/rect.h"
#include "platform/sdl_handles.h"

namespace boramsol::test_support {

class TestSurface {
public:
    TestSurface(int width, int height, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format)) {}

    SDL_Surface* get() const { return surface_.get(); }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    Uint32 mapped(Color c) const { return SDL_MapRGB(surface_->format, c.r, c.g, c.b); }

    void clear(Color c) { SDL_FillRect(surface_.get(), nullptr, mapped(c)); }

    // The raw pixel value at (x, y); 16- and 32-bit formats only.
    Uint32 raw(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const int bpp = surface_->format->BytesPerPixel;
        if (bpp == 2) {
            Uint16 v = 0;
            std::memcpy(&v, row + x * 2, 2);
            return v;
        }
        Uint32 v = 0;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }

    bool is(int x, int y, Color c) const { return raw(x, y) == mapped(c); }

private:
    SurfacePtr surface_;
};

// The colour at (x, y) of any 32-bit surface as 0xRRGGBB (RGB888, ARGB8888): the
// fourth byte, padding or alpha, is left out.
inline Uint32 pixel(const SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    return v & 0x00FFFFFF;
}

// The corner radius a shape actually gets: between 0 and half the shorter side.
inline int effective_radius(const Rect& r, int radius) {
    return std::clamp(radius, 0, std::min(r.width / 2, r.height / 2));
}

// Whether pixel (px, py) belongs to the rounded rectangle: its centre lies in the
// rectangle and no farther than the radius from the rectangle shrunk by the radius
// (which, in a corner square, is the corner circle's centre).
inline bool in_rounded_shape(const Rect& r, int radius, int px, int py) {
    if (r.width <= 0 || r.height <= 0 || !r.contains(px, py)) return false;
    const double rr = effective_radius(r, radius);
    const double cx = px + 0.5;
    const double cy = py + 0.5;
    const double ox = std::clamp(cx, r.x + rr, double(r.x) + r.width - rr);
    const double oy = std::clamp(cy, r.y + rr, double(r.y) + r.height - rr);
    return (cx - ox) * (cx - ox) + (cy - oy) * (cy - oy) <= rr * rr;
}

// Whether pixel (px, py) lies in the outline band `width` pixels wide.
inline bool in_rounded_band(const Rect& r, int radius, int width, int px, int py) {
    if (width <= 0) return false;
    const Rect inner{r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width};
    const int inner_radius = std::max(0, effective_radius(r, radius) - width);
    return in_rounded_shape(r, radius, px, py) && !in_rounded_shape(inner, inner_radius, px, py);
}

}  // namespace boramsol::test_support
