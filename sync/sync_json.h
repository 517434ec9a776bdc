// SPDX-License-Identifier: Apache-2.0
#pragma once
// JSON as the sending needs it: strings written for a document, and a strict,
// bounded reader of what a server hands back (RFC 8259 only, valid UTF-8, no
// duplicate names, limits on size and depth), so that no answer of a server, however
// large or odd, makes the program do more than refuse it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boramsol {

// `text` as a JSON string, quotes included: '"' and '\' escaped, control characters
// as \u00XX (\n, \r and \t by their short forms), everything else as it is. `text`
// must be valid UTF-8.
std::string json_quote(std::string_view text);

struct JsonMember;

struct JsonValue {
    enum class Kind { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };
    Kind kind = Kind::NUL;
    bool boolean = false;
    std::string text;  // a string's UTF-8, or a number as written
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in their order

    // The member of that name, nullptr when there is none (or this is no object).
    const JsonValue* find(std::string_view name) const;
};

struct JsonLimits {
    std::size_t max_bytes = 1 << 20;
    std::size_t max_depth = 16;
    std::size_t max_values = 100000;  // every value, nested ones included
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// The value of the whole text (white space around it allowed), or nullopt when the
// text is not exactly one JSON value within the limits.
std::optional<JsonValue> parse_json(std::string_view text, const JsonLimits& limits = {});

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view bytes);

}  // namespace boramsol
