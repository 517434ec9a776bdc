// SPDX-License-Identifier: Apache-2.0
#include "presentation/keyboard_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "presentation/shapes.h"

namespace boramsol {

namespace keyboard_nav_detail {

// Offsets between centres are taken in 64 bits so far-flung rectangles cannot overflow.
using Wide = std::int64_t;

static std::pair<Wide, Wide> _rect_center(const Rect& rect) {
    return {Wide{rect.x} + Rect::floor_half(rect.width), Wide{rect.y} + Rect::floor_half(rect.height)};
}

// True when (dx, dy) lies strictly the key's way: a target level with the current
// centre on the key's axis never counts.
static bool _direction_matches(Wide dx, Wide dy, SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return dx < 0;
        case SDLK_RIGHT: return dx > 0;
        case SDLK_UP: return dy < 0;
        case SDLK_DOWN: return dy > 0;
        default: return false;
    }
}

// Distance along the key's direction.
static Wide _primary_delta(Wide dx, Wide dy, SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return -dx;
        case SDLK_RIGHT: return dx;
        case SDLK_UP: return -dy;
        case SDLK_DOWN: return dy;
        default: return 0;
    }
}

// Offset across the key's direction.
static Wide _secondary_delta(Wide dx, Wide dy, SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_RIGHT: return dy < 0 ? -dy : dy;
        case SDLK_UP:
        case SDLK_DOWN: return dx < 0 ? -dx : dx;
        default: return 0;
    }
}

static bool _is_arrow(SDL_Keycode key) {
    return key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
}

static int _saturate(Wide v) {
    return static_cast<int>(std::clamp<Wide>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// When nothing lies the key's way: the rectangles on the extreme column (left,
// right) or row (up, down), and of those the one nearest the current centre across
// the key's direction, the earliest on a tie.
static int _fallback(const std::vector<Rect>& rects, Wide cx, Wide cy, SDL_Keycode key) {
    const bool horizontal = key == SDLK_LEFT || key == SDLK_RIGHT;
    const bool smallest = key == SDLK_LEFT || key == SDLK_UP;
    auto along = [horizontal](const Rect& r) {
        const auto c = _rect_center(r);
        return horizontal ? c.first : c.second;
    };
    Wide line = along(rects.front());
    for (const Rect& r : rects) line = smallest ? std::min(line, along(r)) : std::max(line, along(r));

    int chosen = 0;
    Wide chosen_offset = std::numeric_limits<Wide>::max();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (along(rects[i]) != line) continue;
        const auto c = _rect_center(rects[i]);
        const Wide offset = horizontal ? std::abs(c.second - cy) : std::abs(c.first - cx);
        if (offset < chosen_offset) {
            chosen = static_cast<int>(i);
            chosen_offset = offset;
        }
    }
    return chosen;
}

}  // namespace keyboard_nav_detail

int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current_index, SDL_Keycode key) {
    using namespace keyboard_nav_detail;
    if (rects.empty()) return 0;
    int current = 0;
    if (current_index && *current_index >= 0 && static_cast<std::size_t>(*current_index) < rects.size()) {
        current = *current_index;
    }
    if (!_is_arrow(key)) return current;

    const auto [cx, cy] = _rect_center(rects[static_cast<std::size_t>(current)]);
    // (along, across, straight-line distance, index): the first difference decides.
    using Score = std::tuple<Wide, Wide, double, int>;
    std::optional<Score> best;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (static_cast<int>(i) == current) continue;
        const auto [tx, ty] = _rect_center(rects[i]);
        const Wide dx = tx - cx;
        const Wide dy = ty - cy;
        if (!_direction_matches(dx, dy, key)) continue;
        const Score score{_primary_delta(dx, dy, key), _secondary_delta(dx, dy, key),
                          std::hypot(static_cast<double>(dx), static_cast<double>(dy)), static_cast<int>(i)};
        if (!best || score < *best) best = score;
    }
    if (best) return std::get<3>(*best);
    return _fallback(rects, cx, cy, key);
}

Rect focus_ring_rect(const Rect& rect, int padding) {
    using keyboard_nav_detail::_saturate;
    const keyboard_nav_detail::Wide pad = padding;
    return {_saturate(rect.x - pad), _saturate(rect.y - pad), _saturate(rect.width + 2 * pad),
            _saturate(rect.height + 2 * pad)};
}

int focus_ring_radius(const Rect& ring, int radius) {
    return std::max({8, std::min({radius, Rect::floor_half(ring.width), Rect::floor_half(ring.height)})});
}

void draw_rect_focus(SDL_Surface* screen, const Rect& rect, Color color, int padding, int width, int radius) {
    const Rect ring = focus_ring_rect(rect, padding);
    outline_rounded_rect(screen, ring, color, width, focus_ring_radius(ring, radius));
}

}  // namespace boramsol
