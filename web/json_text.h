// SPDX-License-Identifier: Apache-2.0
#pragma once
// The JSON text the page receives: one line, ", " between members and items, ": "
// after keys, pure ASCII (everything outside U+0020..U+007E as \uXXXX, characters
// above U+FFFF as surrogate pairs), fractions in their shortest round-trip form.
// Equal values always give equal texts.

#include <string>
#include <string_view>

namespace boramsol {

// Appends `text` (UTF-8; each maximal subpart of an ill-formed stretch reads as
// U+FFFD) as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);

// A fractional number: shortest decimal that reads back to the same value, with a
// ".0" on whole values (2.0), exponents as "1e-05" / "1e+16"; NaN and the
// infinities, which JSON cannot carry, as null.
std::string json_fraction(double value);

// A number as the page's own number-to-text gives it: 3, 1.5, NaN, Infinity.
std::string number_text(double value);

}  // namespace boramsol
