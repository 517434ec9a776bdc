// SPDX-License-Identifier: Apache-2.0
#include "presentation/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace boramsol {

namespace {

// Everything is worked out in 64 bits so that huge rectangles and radii cannot
// overflow: only the rows and columns on the surface are ever drawn.
using Wide = std::int64_t;

// A non-empty rectangle with its corner radius already held to half the shorter side.
struct Shape {
    Wide x = 0;
    Wide y = 0;
    Wide width = 0;
    Wide height = 0;
    Wide radius = 0;
};

Wide floor_half(Wide v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

std::optional<Shape> make_shape(Wide x, Wide y, Wide width, Wide height, Wide radius) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const Wide limit = std::min(floor_half(width), floor_half(height));
    return Shape{x, y, width, height, std::clamp<Wide>(radius, 0, limit)};
}

// Largest s with s * s <= v, for v >= 0.
Wide integer_sqrt(Wide v) {
    if (v <= 0) return 0;
    Wide s = static_cast<Wide>(std::sqrt(static_cast<double>(v)));
    while (s > 0 && s * s > v) --s;
    while ((s + 1) * (s + 1) <= v) ++s;
    return s;
}

// How many pixels the rounded corners cut off each end of row `py` of the shape.
// Measured in half pixels, the pixel k columns in from the corner circle's centre
// (k = 1 .. r) lies 2k - 1 half pixels off it across, and the row lies `across_dy`
// off it; the pixel is in when (2k - 1)^2 + dy^2 <= (2r)^2. Top and bottom rows,
// left and right ends are mirror images, so one count serves all four corners.
Wide row_inset(const Shape& s, Wide py) {
    const Wide from_top = py - s.y;
    const Wide from_edge = std::min(from_top, s.height - 1 - from_top);
    if (from_edge >= s.radius) return 0;
    const Wide dy = 2 * (s.radius - from_edge) - 1;
    const Wide reach = integer_sqrt(4 * s.radius * s.radius - dy * dy);
    const Wide columns_in = (reach + 1) / 2;  // largest k with 2k - 1 <= reach
    return s.radius - columns_in;
}

struct Span {
    Wide begin = 0;
    Wide end = 0;  // one past the last pixel
};

Span row_span(const Shape& s, Wide py) {
    const Wide inset = row_inset(s, py);
    return {s.x + inset, s.x + s.width - inset};
}

bool operator==(const Span& a, const Span& b) { return a.begin == b.begin && a.end == b.end; }

// Paints pixels [begin, end) of rows [first, last) (rows already on the surface) as
// one rectangle, clipped to the surface's clip rectangle. A shape's rows mostly
// repeat the row above (all but its corners), and one fill for all of them costs
// far less than a fill per row.
void paint_rows(SDL_Surface* screen, const SDL_Rect& clip, Wide first, Wide last, Span span, Uint32 pixel) {
    const Wide begin = std::max<Wide>(span.begin, clip.x);
    const Wide end = std::min<Wide>(span.end, Wide{clip.x} + clip.w);
    if (begin >= end || first >= last) return;
    SDL_Rect block{static_cast<int>(begin), static_cast<int>(first), static_cast<int>(end - begin),
                   static_cast<int>(last - first)};
    SDL_FillRect(screen, &block, pixel);
}

// What one row of a shape paints: up to two spans (an empty one paints nothing).
using Bands = std::pair<Span, Span>;

// Paints the visible `rows` whose bands `bands_of(py)` gives, each run of rows with
// the same bands as one rectangle per span.
template <typename BandsOf>
void paint_row_runs(SDL_Surface* screen, const SDL_Rect& clip, Span rows, BandsOf bands_of, Uint32 pixel) {
    if (rows.begin >= rows.end) return;
    Bands bands = bands_of(rows.begin);
    for (Wide py = rows.begin; py < rows.end;) {
        Wide next = py + 1;
        Bands following{};
        while (next < rows.end && (following = bands_of(next)) == bands) ++next;
        paint_rows(screen, clip, py, next, bands.first, pixel);
        paint_rows(screen, clip, py, next, bands.second, pixel);
        py = next;
        bands = following;
    }
}

// The rows of `s` that fall inside the clip rectangle, as [first, last).
Span visible_rows(const Shape& s, const SDL_Rect& clip) {
    return {std::max<Wide>(s.y, clip.y), std::min<Wide>(s.y + s.height, Wide{clip.y} + clip.h)};
}

bool usable(const SDL_Surface* screen) { return screen != nullptr && screen->format != nullptr; }

}  // namespace

SDL_Rect to_sdl(const Rect& rect) { return SDL_Rect{rect.x, rect.y, rect.width, rect.height}; }

void fill_rounded_rect(SDL_Surface* screen, const Rect& rect, Color color, int radius) {
    if (!usable(screen)) return;
    const auto shape = make_shape(rect.x, rect.y, rect.width, rect.height, radius);
    if (!shape) return;
    const Uint32 pixel = SDL_MapRGB(screen->format, color.r, color.g, color.b);
    const SDL_Rect clip = screen->clip_rect;
    paint_row_runs(
        screen, clip, visible_rows(*shape, clip), [&](Wide py) { return Bands{row_span(*shape, py), Span{}}; },
        pixel);
}

void outline_rounded_rect(SDL_Surface* screen, const Rect& rect, Color color, int width, int radius) {
    if (!usable(screen) || width <= 0) return;
    const auto outer = make_shape(rect.x, rect.y, rect.width, rect.height, radius);
    if (!outer) return;
    const Wide band = width;
    // The inner circles share the outer ones' centres, so the inner shape always lies
    // within the outer one and each row's band is at most two spans.
    const auto inner = make_shape(outer->x + band, outer->y + band, outer->width - 2 * band,
                                  outer->height - 2 * band, std::max<Wide>(0, outer->radius - band));
    const Uint32 pixel = SDL_MapRGB(screen->format, color.r, color.g, color.b);
    const SDL_Rect clip = screen->clip_rect;
    // Each row's band: the whole row above and below the hole, else the two spans
    // either side of it (the left one first).
    const auto bands_of = [&](Wide py) -> Bands {
        const Span whole = row_span(*outer, py);
        if (!inner || py < inner->y || py >= inner->y + inner->height) return {whole, Span{}};
        const Span hole = row_span(*inner, py);
        return {{whole.begin, std::max(whole.begin, hole.begin)}, {std::min(whole.end, hole.end), whole.end}};
    };
    paint_row_runs(screen, clip, visible_rows(*outer, clip), bands_of, pixel);
}

}  // namespace boramsol
