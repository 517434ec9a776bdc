// SPDX-License-Identifier: Apache-2.0
#pragma once
// A strict reader of JSON text (RFC 8259 and nothing more, plus the writer's promise
// that the text is pure ASCII) and UTF-8 decoded by the book (Unicode Table 3-7, each
// maximal subpart of an ill-formed stretch read as U+FFFD), to check the page's JSON
// text against. Shared by the property tests and the fuzz target.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace strict_json {

// ---------------------------------------------------------------- UTF-8, by the book

// Well-formed sequences (Unicode Table 3-7); anything else is replaced by U+FFFD,
// once for each maximal subpart: the longest start of a well-formed sequence, or
// one byte when no well-formed sequence starts there.
inline std::u32string reference_decode(std::string_view bytes) {
    std::u32string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out += static_cast<char32_t>(b0);
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned second_low = 0x80, second_high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 2;
        } else if (b0 == 0xE0) {
            need = 3, second_low = 0xA0;
        } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
            need = 3;
        } else if (b0 == 0xED) {
            need = 3, second_high = 0x9F;
        } else if (b0 == 0xF0) {
            need = 4, second_low = 0x90;
        } else if (b0 >= 0xF1 && b0 <= 0xF3) {
            need = 4;
        } else if (b0 == 0xF4) {
            need = 4, second_high = 0x8F;
        }
        if (need == 0) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        std::size_t good = 1;
        while (good < need && i + good < bytes.size()) {
            const unsigned b = static_cast<unsigned char>(bytes[i + good]);
            const unsigned low = good == 1 ? second_low : 0x80, high = good == 1 ? second_high : 0xBF;
            if (b < low || b > high) break;
            ++good;
        }
        if (good < need) {
            out += U'\uFFFD';
            i += good;
            continue;
        }
        char32_t c = b0 & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < need; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        out += c;
        i += need;
    }
    return out;
}

inline std::string encode(char32_t c) {
    std::string s;
    boramsol::append_utf8(s, c);
    return s;
}

// The text as it should come back: well-formed, every ill-formed stretch replaced.
inline std::string expected_text(std::string_view bytes) {
    std::string s;
    for (const char32_t c : reference_decode(bytes)) s += encode(c);
    return s;
}

// ---------------------------------------------------------------- a strict JSON reader

struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    std::string text;  // a string's characters in UTF-8, or a number as written
    std::vector<Json> items;  // an array's items, or an object's values
    std::vector<std::string> keys;  // an object's keys, in order

    const Json& at(const std::string& key) const {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) return items[i];
        }
        throw std::runtime_error("no member " + key);
    }
};

// RFC 8259 and nothing more; on top of that the writer's own promise that the
// text is pure ASCII. Throws on anything else.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : t_(text) {}

    Json read() {
        Json v = value();
        space();
        if (p_ != t_.size()) fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(why + " at " + std::to_string(p_));
    }
    char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
    void expect(char c) {
        if (peek() != c || p_ >= t_.size()) fail(std::string("expected ") + c);
        ++p_;
    }
    void space() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }
    void literal(std::string_view word) {
        if (t_.substr(p_, word.size()) != word) fail("bad literal");
        p_ += word.size();
    }

    Json value() {
        space();
        Json v;
        switch (peek()) {
            case '{': {
                v.kind = Json::Object;
                ++p_;
                space();
                if (peek() == '}') {
                    ++p_;
                    return v;
                }
                for (;;) {
                    space();
                    v.keys.push_back(string());
                    space();
                    expect(':');
                    v.items.push_back(value());
                    space();
                    if (peek() == ',') {
                        ++p_;
                        continue;
                    }
                    expect('}');
                    return v;
                }
            }
            case '[': {
                v.kind = Json::Array;
                ++p_;
                space();
                if (peek() == ']') {
                    ++p_;
                    return v;
                }
                for (;;) {
                    v.items.push_back(value());
                    space();
                    if (peek() == ',') {
                        ++p_;
                        continue;
                    }
                    expect(']');
                    return v;
                }
            }
            case '"':
                v.kind = Json::String;
                v.text = string();
                return v;
            case 't':
                literal("true");
                v.kind = Json::Bool;
                v.boolean = true;
                return v;
            case 'f':
                literal("false");
                v.kind = Json::Bool;
                return v;
            case 'n':
                literal("null");
                return v;
            default:
                v.kind = Json::Number;
                v.text = number();
                return v;
        }
    }

    std::string number() {
        const std::size_t start = p_;
        auto digits = [&] {
            const std::size_t from = p_;
            while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
            if (p_ == from) fail("a digit was expected");
        };
        if (peek() == '-') ++p_;
        if (peek() == '0') {
            ++p_;
        } else {
            if (peek() < '1' || peek() > '9') fail("not a value");
            digits();
        }
        if (peek() == '.') {
            ++p_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++p_;
            if (peek() == '+' || peek() == '-') ++p_;
            digits();
        }
        return std::string(t_.substr(start, p_ - start));
    }

    unsigned hex4() {
        if (p_ + 4 > t_.size()) fail("a short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = t_[p_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else fail("not a hex digit");
        }
        return v;
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (p_ >= t_.size()) fail("an unterminated string");
            const char c = t_[p_++];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') return out;
            if (byte < 0x20) fail("a raw control character");
            if (byte > 0x7E) fail("a byte outside printable ASCII");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= t_.size()) fail("an escape cut short");
            const char e = t_[p_++];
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
                    char32_t cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) fail("a lone low surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (t_.substr(p_, 2) != "\\u") fail("a lone high surrogate");
                        p_ += 2;
                        const char32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without its low half");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    out += encode(cp);
                    break;
                }
                default: fail("an unknown escape");
            }
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

}  // namespace strict_json
