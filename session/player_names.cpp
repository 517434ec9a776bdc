// SPDX-License-Identifier: Apache-2.0
#include "session/player_names.h"

#include <algorithm>

#include "common/utf8.h"
#include "content/text_tables.h"

namespace boramsol {

namespace {

// White space of Unicode, and the invisible marks that a keyboard or a paste leaves at
// the ends of a name (zero-width space, word joiner, byte-order mark, direction marks).
bool trimmed_away(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x2060 || c == 0x3000 || c == 0xFEFF || c == 0x200E || c == 0x200F;
}

// Control characters, line and paragraph separators and the marks that turn the order
// in which text around the name is shown (embeddings, overrides, isolates): inside a
// name they would break its line or make the text beside it read backwards.
bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

bool noncharacter(char32_t c) {
    return c == 0xFFFD || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The length in bytes of the UTF-8 sequence of `c`.
std::size_t encoded_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

NameCheck check_player_name(std::string_view typed) {
    NameCheck out;
    const std::u32string chars = utf8_decode(typed);
    // A replacement character in the decoded text is either typed as one or stands for
    // bytes that are no character (a lone surrogate, a cut sequence): neither names anyone.
    std::size_t bytes = 0;
    for (char32_t c : chars) {
        if (noncharacter(c)) {
            out.problem = NameProblem::InvalidText;
            return out;
        }
        bytes += encoded_length(c);
    }
    if (bytes != typed.size()) {
        out.problem = NameProblem::InvalidText;
        return out;
    }
    std::size_t first = 0;
    std::size_t end = chars.size();
    while (first < end && trimmed_away(chars[first])) ++first;
    while (end > first && trimmed_away(chars[end - 1])) --end;
    if (first == end) {
        out.problem = NameProblem::Empty;
        return out;
    }
    for (std::size_t i = first; i < end; ++i) {
        if (control(chars[i])) {
            out.problem = NameProblem::ControlCharacter;
            return out;
        }
    }
    if (end - first > PLAYER_NAME_MAX_CHARACTERS) {
        out.problem = NameProblem::TooLong;
        return out;
    }
    std::size_t start_byte = 0;
    for (std::size_t i = 0; i < first; ++i) start_byte += encoded_length(chars[i]);
    std::size_t length = 0;
    for (std::size_t i = first; i < end; ++i) length += encoded_length(chars[i]);
    out.name.assign(typed.substr(start_byte, length));
    return out;
}

std::string_view name_problem_text(NameProblem problem) {
    switch (problem) {
        case NameProblem::None: return {};
        case NameProblem::Empty: return PLAYER_NAME_EMPTY_TEXT;
        case NameProblem::TooLong: return PLAYER_NAME_TOO_LONG_TEXT;
        case NameProblem::ControlCharacter: return PLAYER_NAME_CONTROL_TEXT;
        case NameProblem::InvalidText: return PLAYER_NAME_INVALID_TEXT;
    }
    return PLAYER_NAME_INVALID_TEXT;
}

bool is_duplicate_name(std::string_view name, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& other) {
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(),
                          [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
    });
}

}  // namespace boramsol
