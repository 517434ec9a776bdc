// SPDX-License-Identifier: Apache-2.0
#pragma once
// An RGB colour of the palette, and the RGBA colour of translucent layers.

#include <cstdint>
#include <string>

namespace boramsol {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Color&, const Color&) = default;

    // "#rrggbb", lower-case, six digits: the form in which colours reach the page.
    std::string hex() const;
};

struct ColorA {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend constexpr bool operator==(const ColorA&, const ColorA&) = default;
};

}  // namespace boramsol
