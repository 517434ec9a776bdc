// The page's JSON text read back by a strict reader of its own: any bytes at all,
// well-formed or not, travel as pure ASCII and come back as exactly their
// characters, with each maximal subpart of an ill-formed stretch read as U+FFFD
// (the practice of the Unicode standard, section 3.9, and of every browser). And
// every fraction is written in its shortest form that reads back to the same value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "web/json_text.h"
#include "web/web_dom_overlay.h"

using namespace boramsol;

namespace {

// ---------------------------------------------------------------- UTF-8, by the book

// Well-formed sequences (Unicode Table 3-7); anything else is replaced by U+FFFD,
// once for each maximal subpart: the longest start of a well-formed sequence, or
// one byte when no well-formed sequence starts there.
std::u32string reference_decode(std::string_view bytes) {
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

std::string encode(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The text as it should come back: well-formed, every ill-formed stretch replaced.
std::string expected_text(std::string_view bytes) {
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

// Escapes only where they are needed, in their shortest form and in lower case.
void expect_plain_escapes(const std::string& json) {
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\') continue;
        const char e = json[++i];
        ASSERT_NE(e, '/') << "the slash is not escaped";
        if (e != 'u') continue;
        const std::string digits = json.substr(i + 1, 4);
        for (const char d : digits) ASSERT_FALSE(d >= 'A' && d <= 'F') << digits;
        const unsigned v = static_cast<unsigned>(std::stoul(digits, nullptr, 16));
        ASSERT_FALSE(v >= 0x20 && v <= 0x7E) << "printable ASCII is written as itself: " << digits;
        ASSERT_FALSE(v == 0x08 || v == 0x09 || v == 0x0A || v == 0x0C || v == 0x0D) << "a short escape exists: "
                                                                                    << digits;
        i += 4;
    }
}

// ---------------------------------------------------------------- random texts

int between(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
char byte(unsigned b) { return static_cast<char>(static_cast<unsigned char>(b)); }

std::string piece(Rng& rng) {
    std::string s;
    switch (between(rng, 0, 14)) {
        case 0:
            for (int i = between(rng, 1, 8); i > 0; --i) s += static_cast<char>(between(rng, 0x20, 0x7E));
            return s;
        case 1: return std::string(1, static_cast<char>(between(rng, 0x00, 0x1F)));
        case 2: return "\x7F";
        case 3: return std::string(1, "\"\\/"[between(rng, 0, 2)]);
        case 4: return encode(static_cast<char32_t>(between(rng, 0x80, 0x7FF)));
        case 5: {
            const char32_t picks[] = {0x2028, 0x2029, 0xFEFF, 0xFFFE, 0xFFFF, 0xFFFD, 0x2026, 0x0800, 0xD7FF, 0xE000};
            if (between(rng, 0, 1)) return encode(picks[between(rng, 0, 9)]);
            const int c = between(rng, 0x800, 0xFFFF - 0x800);
            return encode(static_cast<char32_t>(c >= 0xD800 ? c + 0x800 : c));  // no surrogate code points
        }
        case 6: return encode(static_cast<char32_t>(between(rng, 0xAC00, 0xD7A3)));  // Hangul
        case 7: return encode(static_cast<char32_t>(between(rng, 0x10000, 0x10FFFF)));  // astral
        case 8:  // a surrogate encoded as if it were a character: ill-formed
            s += byte(0xED);
            s += byte(static_cast<unsigned>(between(rng, 0xA0, 0xBF)));
            s += byte(static_cast<unsigned>(between(rng, 0x80, 0xBF)));
            return s;
        case 9:  // overlong forms
            switch (between(rng, 0, 2)) {
                case 0: return {byte(static_cast<unsigned>(between(rng, 0xC0, 0xC1))),
                                byte(static_cast<unsigned>(between(rng, 0x80, 0xBF)))};
                case 1: return {byte(0xE0), byte(static_cast<unsigned>(between(rng, 0x80, 0x9F))), byte(0x80)};
                default:
                    return {byte(0xF0), byte(static_cast<unsigned>(between(rng, 0x80, 0x8F))), byte(0x80), byte(0x80)};
            }
        case 10: {  // a well-formed sequence cut short
            const int lengths[][2] = {{0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
            const auto& range = lengths[between(rng, 0, 3)];
            const std::string whole = encode(static_cast<char32_t>(between(rng, range[0], range[1])));
            return whole.substr(0, static_cast<std::size_t>(between(rng, 1, static_cast<int>(whole.size()) - 1)));
        }
        case 11:  // beyond U+10FFFF, or bytes that start nothing
            if (between(rng, 0, 1)) {
                return {byte(0xF4), byte(static_cast<unsigned>(between(rng, 0x90, 0xBF))), byte(0x80), byte(0x80)};
            }
            return std::string(1, byte(static_cast<unsigned>(between(rng, 0xF5, 0xFF))));
        case 12: return std::string(1, byte(static_cast<unsigned>(between(rng, 0x80, 0xBF))));  // a lone continuation
        case 13: return "\xE3\x81\xE3\x81\x82";  // a cut-off sequence right before a whole one
        default:
            for (int i = between(rng, 1, 6); i > 0; --i) s += byte(static_cast<unsigned>(between(rng, 0, 255)));
            return s;
    }
}

std::string random_text(Rng& rng) {
    std::string s;
    const int pieces = between(rng, 0, 20) == 0 ? between(rng, 50, 300) : between(rng, 0, 10);
    for (int i = 0; i < pieces; ++i) s += piece(rng);
    return s;
}

std::string hex_of(std::string_view text) {
    std::string s;
    char b[4];
    for (const char c : text) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
        s += b;
    }
    return s;
}

}  // namespace

TEST(JsonProperty, TheDecodersAgreeOnEveryIllFormedStretch) {
    // Known answers first, so that the test's own decoder is right too (the first is
    // the example of the Unicode standard's Table 3-8).
    const char32_t R = U'\uFFFD';
    struct Case {
        std::string bytes;
        std::u32string chars;
    };
    const Case cases[] = {
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
        {"\xED\xA0\x80", {R, R, R}},           // a surrogate: ED may not go on with A0
        {"\xED\x9F\xBF", {U'\uD7FF'}},
        {"\xC0\x80", {R, R}},                  // overlong NUL
        {"\xE0\x80\x80", {R, R, R}},           // overlong
        {"\xF0\x8F\xBF\xBF", {R, R, R, R}},    // overlong
        {"\xF4\x90\x80\x80", {R, R, R, R}},    // beyond U+10FFFF
        {"\xF4\x8F\xBF\xBF", {U'\U0010FFFF'}},
        {"\xE3\x81", {R}},                     // cut off at the end: one character
        {"\xF0\x9F\x98" "A", {R, U'A'}},       // cut off by another character
        {"\xE3\x81\xE3\x81\x82", {R, U'\u3042'}},
        {"\xFF\xFE", {R, R}},
        {"\x80\xBF", {R, R}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(reference_decode(c.bytes) == c.chars) << hex_of(c.bytes);
        EXPECT_TRUE(utf8_decode(c.bytes) == c.chars) << hex_of(c.bytes);
        EXPECT_EQ(utf8_length(c.bytes), c.chars.size()) << hex_of(c.bytes);
    }

    // Then random texts; a prefix of n characters is exactly the first n of them.
    Rng rng(1106);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = random_text(rng);
        const std::u32string chars = reference_decode(text);
        ASSERT_TRUE(utf8_decode(text) == chars) << hex_of(text);
        ASSERT_EQ(utf8_length(text), chars.size()) << hex_of(text);
        const std::size_t n = static_cast<std::size_t>(between(rng, 0, static_cast<int>(chars.size()) + 1));
        ASSERT_TRUE(reference_decode(utf8_prefix(text, n)) == chars.substr(0, n)) << hex_of(text) << " / " << n;
    }
}

TEST(JsonProperty, AnyBytesTravelAsAsciiAndReadBackAsTheirCharacters) {
    Rng rng(2028);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = random_text(rng);
        std::string json = "[";  // inside some text already there, to show nothing is disturbed around it
        append_json_string(json, text);
        json += ", \"end\"]";
        for (const char c : json) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << hex_of(text);
        expect_plain_escapes(json);
        Json v;
        try {
            v = JsonReader(json).read();
        } catch (const std::exception& e) {
            FAIL() << e.what() << " in " << json << " from " << hex_of(text);
        }
        ASSERT_EQ(v.items.size(), 2u);
        ASSERT_EQ(v.items[0].kind, Json::String);
        ASSERT_EQ(v.items[0].text, expected_text(text)) << hex_of(text);
        ASSERT_EQ(v.items[1].text, "end");
    }
}

TEST(JsonProperty, APayloadOfWildTextsReadsBackMemberByMember) {
    Rng rng(17);
    auto lines = [&] {
        std::vector<std::string> v(static_cast<std::size_t>(between(rng, 0, 3)));
        for (std::string& s : v) s = random_text(rng);
        return v;
    };
    auto channel = [&] { return static_cast<std::uint8_t>(between(rng, 0, 255)); };
    auto same_lines = [](const Json& j, const std::vector<std::string>& v) {
        if (j.kind != Json::Array || j.items.size() != v.size()) return false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (j.items[i].kind != Json::String || j.items[i].text != expected_text(v[i])) return false;
        }
        return true;
    };
    const std::vector<std::string> order{"menuVisible", "hudVisible",  "modalVisible",    "blockPointer",
                                         "leftLines",   "rightLines",  "centerLine",      "contentBlocks",
                                         "toastText",   "modalKicker", "modalTitle",      "modalBody",
                                         "modalLines",  "primaryAction", "primaryLabel",  "secondaryAction",
                                         "secondaryLabel"};
    for (int round = 0; round < 300; ++round) {
        StatePayload p;
        p.menuVisible = between(rng, 0, 1);
        p.hudVisible = between(rng, 0, 1);
        p.modalVisible = between(rng, 0, 1);
        p.blockPointer = between(rng, 0, 1);
        p.leftLines = lines();
        p.rightLines = lines();
        p.centerLine = random_text(rng);
        for (int b = between(rng, 0, 3); b > 0; --b) {
            ContentBlock block;
            block.x = between(rng, INT_MIN, INT_MAX);
            block.y = between(rng, -5, 5);
            block.w = INT_MAX;
            block.h = INT_MIN;
            block.text = random_text(rng);
            block.style = {{"fontSize", static_cast<long long>(between(rng, INT_MIN, INT_MAX)) * 3},
                           {"lineHeight", std::ldexp(between(rng, 1, 1 << 30), between(rng, -60, 60))},
                           {"color", Color{channel(), channel(), channel()}},
                           {"label", random_text(rng)}};
            p.contentBlocks.push_back(std::move(block));
        }
        p.toastText = random_text(rng);
        p.modalKicker = random_text(rng);
        p.modalTitle = random_text(rng);
        p.modalBody = random_text(rng);
        p.modalLines = lines();
        p.primaryAction = random_text(rng);
        p.primaryLabel = random_text(rng);
        p.secondaryAction = random_text(rng);
        p.secondaryLabel = random_text(rng);

        const std::string json = to_json(p);
        for (const char c : json) ASSERT_TRUE(c >= 0x20 && c <= 0x7E);
        expect_plain_escapes(json);
        Json v;
        try {
            v = JsonReader(json).read();
        } catch (const std::exception& e) {
            FAIL() << e.what() << " in " << json;
        }
        ASSERT_EQ(v.kind, Json::Object);
        ASSERT_EQ(v.keys, order);
        EXPECT_TRUE(v.at("menuVisible").kind == Json::Bool && v.at("menuVisible").boolean == p.menuVisible);
        EXPECT_TRUE(v.at("blockPointer").kind == Json::Bool && v.at("blockPointer").boolean == p.blockPointer);
        EXPECT_TRUE(same_lines(v.at("leftLines"), p.leftLines));
        EXPECT_TRUE(same_lines(v.at("rightLines"), p.rightLines));
        EXPECT_TRUE(same_lines(v.at("modalLines"), p.modalLines));
        const std::pair<const char*, const std::string*> texts[] = {
            {"centerLine", &p.centerLine},       {"toastText", &p.toastText},
            {"modalKicker", &p.modalKicker},     {"modalTitle", &p.modalTitle},
            {"modalBody", &p.modalBody},         {"primaryAction", &p.primaryAction},
            {"primaryLabel", &p.primaryLabel},   {"secondaryAction", &p.secondaryAction},
            {"secondaryLabel", &p.secondaryLabel}};
        for (const auto& [key, value] : texts) EXPECT_EQ(v.at(key).text, expected_text(*value)) << key;

        const Json& blocks = v.at("contentBlocks");
        ASSERT_EQ(blocks.items.size(), p.contentBlocks.size());
        for (std::size_t b = 0; b < blocks.items.size(); ++b) {
            const Json& j = blocks.items[b];
            const ContentBlock& block = p.contentBlocks[b];
            ASSERT_EQ(j.keys, (std::vector<std::string>{"x", "y", "w", "h", "text", "fontSize", "lineHeight",
                                                         "color", "label"}));
            EXPECT_EQ(j.at("x").text, std::to_string(block.x));
            EXPECT_EQ(j.at("w").text, std::to_string(block.w));
            EXPECT_EQ(j.at("h").text, std::to_string(block.h));
            EXPECT_EQ(j.at("text").text, expected_text(block.text));
            EXPECT_EQ(j.at("fontSize").text, std::to_string(std::get<long long>(block.style[0].second)));
            EXPECT_EQ(std::strtod(j.at("lineHeight").text.c_str(), nullptr), std::get<double>(block.style[1].second));
            EXPECT_EQ(j.at("color").text, std::get<Color>(block.style[2].second).hex());
            EXPECT_EQ(j.at("label").text, expected_text(std::get<std::string>(block.style[3].second)));
        }
    }
}

namespace {

// Significant digits of a number text, and the decimal exponent of its first one.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits digits_of(const std::string& text) {
    std::string body = text[0] == '-' ? text.substr(1) : text;
    int exponent_part = 0;
    if (const std::size_t e = body.find_first_of("eE"); e != std::string::npos) {
        exponent_part = std::atoi(body.c_str() + e + 1);
        body = body.substr(0, e);
    }
    const std::size_t dot = body.find('.');
    const std::string whole = body.substr(0, dot);
    const std::string all = whole + (dot == std::string::npos ? "" : body.substr(dot + 1));
    const std::size_t first = all.find_first_not_of('0');
    Digits d;
    if (first == std::string::npos) return d;  // zero
    d.digits = all.substr(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    d.exponent = static_cast<int>(whole.size()) - 1 - static_cast<int>(first) + exponent_part;
    return d;
}

bool reads_back(const std::string& text, double value) {
    const double back = std::strtod(text.c_str(), nullptr);
    return back == value && std::signbit(back) == std::signbit(value);
}

}  // namespace

TEST(JsonProperty, FractionsAreTheShortestTextThatReadsBack) {
    Rng rng(4);
    std::vector<double> values{0.0,     -0.0,    1.0,         2.0,          0.1,          1.15,        1.25,
                               1e-5,    9.9999e-5, 1e-4,      1e15,         9999999999999998.0, 1e16, 1e21,
                               DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_MAX,    5e-324,       0.3,         2.5e-8,
                               123456789012345680.0, 1.0 / 3, 2.0 / 3,     100.0,        -1234.5};
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));  // where neighbours are uneven
    for (int i = 0; i < 3000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
        values.push_back(static_cast<double>(between(rng, -100000, 100000)) / 100.0);
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), between(rng, -90, 40)));
    }
    for (const double v : values) {
        const std::string text = json_fraction(v);
        SCOPED_TRACE(text);
        ASSERT_NO_THROW((void)JsonReader(text).read());
        ASSERT_TRUE(reads_back(text, v));
        const Digits d = digits_of(text);
        // A fraction always shows itself as one: a point or an exponent.
        ASSERT_NE(text.find_first_of(".e"), std::string::npos);
        if (d.digits.empty()) continue;  // zero: "0.0" or "-0.0"
        // Exponent form exactly for the very small and the very large.
        ASSERT_EQ(text.find('e') != std::string::npos, d.exponent < -4 || d.exponent >= 16);
        if (text.find('e') != std::string::npos) {
            const char sign = text[text.find('e') + 1];
            ASSERT_TRUE(sign == '-' || sign == '+');
            ASSERT_GE(text.size() - text.find('e') - 2, 2u);  // at least two exponent digits
        }
        const int n = static_cast<int>(d.digits.size());
        if (n == 1) continue;
        // No shorter precision of printf reads back ...
        for (int p = 1; p < n; ++p) {
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.*g", p, v);
            ASSERT_FALSE(reads_back(buffer, v)) << buffer;
        }
        // ... and neither does any other decimal of n - 1 digits: near the value there
        // are only the nearest one and its two neighbours.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*e", n - 2, std::fabs(v));
        std::string nearest(buffer);
        const std::size_t e = nearest.find('e');
        const int exponent = std::atoi(nearest.c_str() + e + 1);
        nearest = nearest.substr(0, e);
        nearest.erase(std::remove(nearest.begin(), nearest.end(), '.'), nearest.end());
        const long long mantissa = std::atoll(nearest.c_str());
        for (const long long m : {mantissa - 1, mantissa, mantissa + 1}) {
            const std::string shorter = std::to_string(m) + "e" + std::to_string(exponent - (n - 2));
            ASSERT_FALSE(reads_back(shorter, std::fabs(v))) << shorter;
        }
    }
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(json_fraction(v), "null");
}
