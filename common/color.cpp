// SPDX-License-Identifier: Apache-2.0
#include "common/color.h"

namespace boramsol {

std::string Color::hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (std::uint8_t c : {r, g, b}) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

}  // namespace boramsol
