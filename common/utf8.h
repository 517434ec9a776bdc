#pragma once
// Counting characters (Unicode code points) in UTF-8 text, never bytes.
// A byte that does not start a well-formed sequence counts as one character.

#include <cstddef>
#include <string>
#include <string_view>

namespace boramsol {

// The first `code_points` characters of `text`; the whole text when it is shorter.
// Never cuts a multi-byte sequence in two.
std::string_view utf8_prefix(std::string_view text, std::size_t code_points);

// The number of characters in `text`.
std::size_t utf8_length(std::string_view text);

// The characters of `text`; each ill-formed byte becomes U+FFFD.
std::u32string utf8_decode(std::string_view text);

}  // namespace boramsol
