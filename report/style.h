// SPDX-License-Identifier: Apache-2.0
#pragma once
// The look of the caregivers' report in the game's palette: colours as CSS and SVG
// write them, and the page's style sheet with the palette's colours filled in. All of
// it is worked out when the program is built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/color.h"
#include "content/constants.h"

namespace boramsol {

// A colour as CSS and SVG write it: "#rgb" where each pair of digits repeats
// ("#fff"), else "#rrggbb".
struct CssColor {
    std::array<char, 7> text{};
    std::size_t size = 0;
    constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr CssColor css_color(const Color& c) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    const std::uint8_t channels[] = {c.r, c.g, c.b};
    const bool doubled = (c.r >> 4) == (c.r & 15) && (c.g >> 4) == (c.g & 15) && (c.b >> 4) == (c.b & 15);
    CssColor out;
    out.text[out.size++] = '#';
    for (const std::uint8_t v : channels) {
        if (!doubled) out.text[out.size++] = DIGITS[v >> 4];
        out.text[out.size++] = DIGITS[v & 15];
    }
    return out;
}

namespace style_detail {

// The palette's colour called `name` ("BACKGROUND", "SUCCESS_TEXT"). A name it lacks
// is not a colour: where the style sheet holds one, the program does not build.
constexpr Color palette_color(std::string_view name) {
    for (const auto& [key, color] : COLOR_TABLE)
        if (key == name) return color;
    for (const auto& [key, color] : MORE_COLOR_TABLE)
        if (key == name) return color;
    throw "a colour the palette lacks";
}

}  // namespace style_detail

// Where `pattern` next starts in `text` from `from` on, or npos. By index, not by
// std::string_view::find, whose pointers the sanitizers' checks make no constant.
constexpr std::size_t find_from(std::string_view text, std::string_view pattern, std::size_t from) {
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && text[i + k] == pattern[k]) ++k;
        if (k == pattern.size()) return i;
    }
    return std::string_view::npos;
}

// Writes `text` with every {{NAME}} in it the palette's colour of that name to `out`
// (nothing when it is null) and returns the length of the result. A "{{" left open, or
// a name the palette lacks, throws; in a constant, that stops the build.
constexpr std::size_t fill_palette(std::string_view text, char* out = nullptr) {
    std::size_t size = 0;
    const auto put = [&](std::string_view piece) {
        for (const char c : piece) {
            if (out != nullptr) out[size] = c;
            ++size;
        }
    };
    std::size_t at = 0;
    for (std::size_t open = find_from(text, "{{", 0); open != std::string_view::npos;
         open = find_from(text, "{{", at)) {
        const std::size_t close = find_from(text, "}}", open + 2);
        if (close == std::string_view::npos) throw "a colour's name left open";
        put(text.substr(at, open - at));
        put(css_color(style_detail::palette_color(text.substr(open + 2, close - open - 2))).view());
        at = close + 2;
    }
    put(text.substr(at));
    return size;
}

// A piece of markup or style with {{NAME}} in it, as a template argument:
// in_palette<"<circle fill=\"{{SUCCESS}}\"/>">() is that text in the palette's colours,
// made when the program is built.
template <std::size_t N>
struct PaletteText {
    char raw[N]{};
    constexpr PaletteText(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) raw[i] = text[i];
    }
    constexpr std::string_view source() const { return {raw, N - 1}; }
};

// The filled text ends in a NUL, so that it is written out like a string literal.
template <PaletteText T>
inline constexpr auto PALETTE_FILLED = [] {
    std::array<char, fill_palette(T.source()) + 1> text{};
    fill_palette(T.source(), text.data());
    return text;
}();

template <PaletteText T>
constexpr const char* in_palette() {
    return PALETTE_FILLED<T>.data();
}

// The report page's style sheet (report/style_sheet.h) in the palette's colours.
const char* report_style();

}  // namespace boramsol
