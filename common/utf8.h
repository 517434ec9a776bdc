// SPDX-License-Identifier: Apache-2.0
#pragma once
// Counting characters (Unicode code points) in UTF-8 text, never bytes; paths as UTF-8.
// An ill-formed stretch counts as one character (U+FFFD) per maximal subpart: a
// sequence cut short counts once, a byte that can start no sequence once by itself.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace boramsol {

// The first `code_points` characters of `text`; the whole text when it is shorter.
// Never cuts a multi-byte sequence in two.
std::string_view utf8_prefix(std::string_view text, std::size_t code_points);

// The number of characters in `text`.
std::size_t utf8_length(std::string_view text);

// The characters of `text`; each maximal subpart of an ill-formed stretch becomes U+FFFD.
std::u32string utf8_decode(std::string_view text);

// Appends the character `c` (at most U+10FFFF) to `out` as UTF-8.
void append_utf8(std::string& out, char32_t c);

// A path from its UTF-8 text and back, the same on every platform (on Windows the
// wide-character name, never the narrow code page's).
std::filesystem::path utf8_path(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace boramsol
