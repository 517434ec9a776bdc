// SPDX-License-Identifier: Apache-2.0
#include "presentation/senior_helpers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "presentation/shapes.h"

namespace boramsol {

namespace senior_helpers_detail {

// Positions are worked out in 64 bits so that huge gaps or rectangles cannot overflow.
using Wide = std::int64_t;

static Wide _floor_half(Wide v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

static int _saturate(Wide v) {
    return static_cast<int>(std::clamp<Wide>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

static bool _usable(const SDL_Surface* screen) { return screen != nullptr && screen->format != nullptr; }

// Blends a text image onto the screen with its top-left corner at (x, y). An image
// that would land wholly off the screen is skipped before SDL sees its position.
static void _blit_image(SDL_Surface* screen, SDL_Surface* image, Wide x, Wide y) {
    if (!_usable(screen) || image == nullptr) return;
    if (x >= screen->w || y >= screen->h || x + image->w <= 0 || y + image->h <= 0) return;
    SDL_Rect where{static_cast<int>(x), static_cast<int>(y), image->w, image->h};
    SDL_BlitSurface(image, nullptr, screen, &where);
}

// The byte length of the whitespace character that starts at `pos`, or 0 when none
// does. Besides the ASCII spaces, tabs and line breaks this knows the other Unicode
// spaces (no-break, ideographic and the typographic ones) and the line separators.
static std::size_t _whitespace_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    const unsigned b0 = byte(0);
    if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
    const unsigned b1 = byte(1);
    if (b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0)) return 2;  // U+0085, U+00A0
    const unsigned b2 = byte(2);
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
    return 0;
}

// The words of `text`: the pieces between runs of whitespace, none of them empty.
static std::vector<std::string_view> _split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    std::size_t word_start = 0;
    while (pos < text.size()) {
        if (const std::size_t space = _whitespace_length(text, pos); space > 0) {
            if (pos > word_start) words.push_back(text.substr(word_start, pos - word_start));
            pos += space;
            word_start = pos;
        } else {
            ++pos;
        }
    }
    if (pos > word_start) words.push_back(text.substr(word_start, pos - word_start));
    return words;
}

}  // namespace senior_helpers_detail

using namespace senior_helpers_detail;

void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color, int radius,
                int border_width) {
    if (!_usable(screen)) return;
    fill_rounded_rect(screen, rect, fill_color, radius);
    outline_rounded_rect(screen, rect, border_color, border_width, radius);
}

void draw_button(SDL_Surface* screen, const Rect& rect, std::string_view label, const FontHandle& font,
                 Color fill_color, Color border_color, Color text_color) {
    if (!_usable(screen)) return;
    draw_panel(screen, rect, fill_color, border_color, 18, 3);
    if (label.empty()) return;
    SDL_Surface* image = font.text_image(label, text_color);
    if (!image) return;
    const Wide left = Wide{rect.x} + _floor_half(rect.width) - image->w / 2;
    const Wide top = Wide{rect.y} + _floor_half(rect.height) - image->h / 2;
    _blit_image(screen, image, left, top);
}

std::vector<std::string> wrap_text(std::string_view text, const FontHandle& font, int max_width) {
    const std::vector<std::string_view> words = _split_words(text);
    if (words.empty()) return {std::string()};
    std::vector<std::string> lines;
    std::string current(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = current;
        candidate += ' ';
        candidate += words[i];
        if (font.measure(candidate).width <= max_width) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = std::string(words[i]);
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

void draw_wrapped_text(SDL_Surface* screen, std::string_view text, const FontHandle& font, Color color,
                       const Rect& rect, int line_gap, TextAlign align) {
    if (!_usable(screen)) return;
    const std::vector<std::string> lines = wrap_text(text, font, rect.width);
    // The block is spaced by the font's line size, not by the images' heights.
    const Wide line_height = Wide{font.line_size()} + line_gap;
    const Wide total_height = static_cast<Wide>(lines.size()) * line_height - line_gap;
    Wide y = Wide{rect.y} + std::max<Wide>(0, _floor_half(Wide{rect.height} - total_height));
    const Wide centerx = Wide{rect.x} + _floor_half(rect.width);
    for (const std::string& line : lines) {
        if (SDL_Surface* image = font.text_image(line, color)) {
            const Wide left = align == TextAlign::left ? Wide{rect.x} : centerx - image->w / 2;
            _blit_image(screen, image, left, y);
        }
        y += line_height;
    }
}

std::vector<Rect> get_grid_rects(const Rect& area_rect, int count, int columns, std::optional<int> item_height,
                                 int gap) {
    if (count <= 0) return {};
    // A grid needs at least one column; fewer reads as one.
    const Wide cols = std::max(columns, 1);
    const Wide rows = std::max<Wide>(1, (Wide{count} + cols - 1) / cols);
    const Wide cell_width = (Wide{area_rect.width} - Wide{gap} * (cols - 1)) / cols;
    const Wide cell_height =
        item_height ? Wide{*item_height} : (Wide{area_rect.height} - Wide{gap} * (rows - 1)) / rows;
    std::vector<Rect> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (Wide i = 0; i < count; ++i) {
        const Wide row = i / cols;
        const Wide column = i % cols;
        cells.push_back(Rect{_saturate(Wide{area_rect.x} + column * (cell_width + gap)),
                             _saturate(Wide{area_rect.y} + row * (cell_height + gap)), _saturate(cell_width),
                             _saturate(cell_height)});
    }
    return cells;
}

}  // namespace boramsol
