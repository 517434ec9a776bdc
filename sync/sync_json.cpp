// SPDX-License-Identifier: Apache-2.0
#include "sync/sync_json.h"

#include "common/utf8.h"

#include <cstdint>

namespace boramsol {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned b0 = at(i);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    // Bounds for the second byte only. E0 needs A0 or more and F0 needs 90 or more, or the
    // sequence would be an overlong form; ED stops at 9F to leave out the surrogates and F4 at 8F
    // to stay within U+10FFFF. Lead bytes C0 and C1 could only start overlong forms, so no branch
    // takes them.
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the text would otherwise
    // be read past it.
    if (i + n > s.size()) return 0;
    const unsigned b1 = at(i + 1);
    if (b1 < lo || b1 > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// A recursive descent over one cursor, `_at`. Each parsing method starts on the first character of
// its piece and leaves the cursor just past it; a false from any depth ends the whole reading, so
// a half-filled value never reaches the caller.
class Reader {
public:
    Reader(std::string_view text, const JsonLimits& limits) : _s(text), _limits(limits) {}

    std::optional<JsonValue> whole() {
        JsonValue v;
        _space();
        if (!_value(v, 1)) return std::nullopt;
        _space();
        // Anything left after the value refuses the text, so "1 2" or "truex" gives nothing,
        // although the value at its front was read.
        if (_at != _s.size()) return std::nullopt;
        return v;
    }

private:
    bool _value(JsonValue& v, std::size_t depth) {
        // The outermost value has depth 1. Both limits are checked before descending, which bounds
        // the recursion, and the last test lets the next line read a character without a check of
        // its own.
        if (depth > _limits.max_depth || ++_values > _limits.max_values || _at >= _s.size()) return false;
        const char c = _s[_at];
        if (c == '{') return _object(v, depth);
        if (c == '[') return _array(v, depth);
        if (c == '"') {
            v.kind = JsonValue::Kind::STRING;
            return _string(v.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return _number(v);
        if (_word("true")) {
            v.kind = JsonValue::Kind::BOOLEAN;
            v.boolean = true;
            return true;
        }
        if (_word("false")) {
            v.kind = JsonValue::Kind::BOOLEAN;
            return true;
        }
        // `v` arrives freshly made, so its kind is already NUL, just as `boolean` is already false
        // for the word above.
        if (_word("null")) return true;
        return false;
    }

    bool _object(JsonValue& v, std::size_t depth) {
        v.kind = JsonValue::Kind::OBJECT;
        ++_at;
        _space();
        if (_peek('}')) return ++_at, true;
        while (true) {
            _space();
            std::string name;
            if (!_peek('"') || !_string(name)) return false;
            if (v.find(name)) return false;  // a name twice: which one counts is anyone's guess
            _space();
            if (!_peek(':')) return false;
            ++_at;
            _space();
            JsonValue member;
            if (!_value(member, depth + 1)) return false;
            v.members.push_back(JsonMember{std::move(name), std::move(member)});
            _space();
            // After a comma the loop demands another name, so {"a":1,} is refused; the empty
            // object is accepted only by the test before the loop.
            if (_peek(',')) {
                ++_at;
                continue;
            }
            if (_peek('}')) return ++_at, true;
            return false;
        }
    }

    bool _array(JsonValue& v, std::size_t depth) {
        v.kind = JsonValue::Kind::ARRAY;
        ++_at;
        _space();
        if (_peek(']')) return ++_at, true;
        while (true) {
            _space();
            JsonValue item;
            // Right after a comma a ']' is no value, so [1,] fails here.
            if (!_value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
            _space();
            if (_peek(',')) {
                ++_at;
                continue;
            }
            if (_peek(']')) return ++_at, true;
            return false;
        }
    }

    bool _hex4(std::uint32_t& out) {
        // Checked once for all four digits, so the loop can move the cursor without looking for
        // the end.
        if (_at + 4 > _s.size()) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = _s[_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    // Appends the decoded text to `out`, which callers pass in empty, and expects the cursor on
    // the opening quote. Text that ends before a closing quote falls out of the loop and is
    // refused.
    bool _string(std::string& out) {
        ++_at;  // the opening quote
        while (_at < _s.size()) {
            const unsigned char c = static_cast<unsigned char>(_s[_at]);
            if (c == '"') return ++_at, true;
            if (c < 0x20) return false;
            if (c != '\\') {
                // A sequence is copied whole. Its later bytes are all 0x80 or above, so none of
                // them can be taken for a quote or a backslash.
                const std::size_t n = utf8_sequence(_s, _at);
                if (n == 0) return false;
                out.append(_s.substr(_at, n));
                _at += n;
                continue;
            }
            if (++_at >= _s.size()) return false;
            const char e = _s[_at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!_hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (_at + 2 > _s.size() || _s[_at] != '\\' || _s[_at + 1] != 'u') return false;
                        _at += 2;
                        if (!_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // Only checks the form and keeps the digits as written; nothing is converted, so no precision
    // is lost and no size of number can overflow here.
    bool _number(JsonValue& v) {
        const std::size_t start = _at;
        if (_peek('-')) ++_at;
        // A leading zero stands alone: for "012" the number ends after the 0, and whatever called
        // for the value then refuses the "12" behind it.
        if (_peek('0')) {
            ++_at;
        } else if (!_digits()) {
            return false;
        }
        if (_peek('.')) {
            ++_at;
            if (!_digits()) return false;
        }
        if (_peek('e') || _peek('E')) {
            ++_at;
            if (_peek('+') || _peek('-')) ++_at;
            if (!_digits()) return false;
        }
        v.kind = JsonValue::Kind::NUMBER;
        v.text = std::string(_s.substr(start, _at - start));
        return true;
    }

    bool _digits() {
        const std::size_t start = _at;
        while (_at < _s.size() && _s[_at] >= '0' && _s[_at] <= '9') ++_at;
        return _at > start;
    }

    // Moves the cursor only on a match, so the words can be tried one after another from the same
    // place. Near the end of the text substr gives a shorter piece, which simply does not match.
    bool _word(std::string_view w) {
        if (_s.substr(_at, w.size()) != w) return false;
        _at += w.size();
        return true;
    }

    // False at the end of the text, which is why callers need no bounds check before it.
    bool _peek(char c) const { return _at < _s.size() && _s[_at] == c; }

    void _space() {
        while (_at < _s.size() && (_s[_at] == ' ' || _s[_at] == '\t' || _s[_at] == '\n' || _s[_at] == '\r')) ++_at;
    }

    std::string_view _s;
    JsonLimits _limits;
    std::size_t _at = 0;
    // Counted over the whole text and never lowered on the way out of a nested value, unlike the
    // depth.
    std::size_t _values = 0;
};

}  // namespace

std::string json_quote(std::string_view text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // Where char is signed, a byte of a multi-byte character would be negative and pass for a
        // control character below 0x20.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += DIGITS[c >> 4];
            out += DIGITS[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// A linear search. The pointer leads into `members`, so it holds only while this value lives and
// its members are left unchanged.
const JsonValue* JsonValue::find(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

std::optional<JsonValue> parse_json(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.max_bytes) return std::nullopt;
    return Reader(text, limits).whole();
}

bool valid_utf8(std::string_view bytes) {
    // Each step moves on by at least one byte, so the loop ends; empty input is valid.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_sequence(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace boramsol
