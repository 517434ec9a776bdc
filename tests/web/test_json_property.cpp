// SPDX-License-Identifier: Apache-2.0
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
#include "tests/support/strict_json.h"
#include "web/json_text.h"
#include "web/web_dom_overlay.h"

using namespace boramsol;

namespace {

using namespace strict_json;

// Escapes only where they are needed, in their shortest form and in lower case.
void expect_plain_escapes(const std::string& json) {
    // An ASSERT in here ends only this helper, not the test that called it. The failure is still
    // recorded.
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\') continue;
        // Moves on to the character after the backslash, so that the second half of an escaped
        // backslash is not taken for the start of another escape.
        const char e = json[++i];
        ASSERT_NE(e, '/') << "the slash is not escaped";
        if (e != 'u') continue;
        const std::string digits = json.substr(i + 1, 4);
        for (const char d : digits) ASSERT_FALSE(d >= 'A' && d <= 'F') << digits;
        const unsigned v = static_cast<unsigned>(std::stoul(digits, nullptr, 16));
        // 0x7F lies outside this range: it is not printable and has to be escaped.
        ASSERT_FALSE(v >= 0x20 && v <= 0x7E) << "printable ASCII is written as itself: " << digits;
        // These five have the short forms \b, \t, \n, \f and \r.
        ASSERT_FALSE(v == 0x08 || v == 0x09 || v == 0x0A || v == 0x0C || v == 0x0D) << "a short escape exists: "
                                                                                    << digits;
        // Skips the four digits; the loop's own step then leaves the last of them.
        i += 4;
    }
}

// ---------------------------------------------------------------- random texts

int between(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// For values from 0 to 255. The result is a char, so a braced list of these calls builds a string
// of exactly those bytes, zeros included.
char byte(unsigned b) { return static_cast<char>(static_cast<unsigned char>(b)); }

// One of fifteen kinds of text with equal chance, the last being `default`. Pieces are joined
// without separators, so a cut-off one may run into the next and make a sequence neither had
// alone.
std::string piece(Rng& rng) {
    std::string s;
    switch (between(rng, 0, 14)) {
        case 0:
            for (int i = between(rng, 1, 8); i > 0; --i) s += static_cast<char>(between(rng, 0x20, 0x7E));
            return s;
        // Built from a count and a character, so that a NUL is kept as a byte of the text.
        case 1: return std::string(1, static_cast<char>(between(rng, 0x00, 0x1F)));
        case 2: return "\x7F";
        case 3: return std::string(1, "\"\\/"[between(rng, 0, 2)]);
        case 4: return encode(static_cast<char32_t>(between(rng, 0x80, 0x7FF)));
        case 5: {
            const char32_t picks[] = {0x2028, 0x2029, 0xFEFF, 0xFFFE, 0xFFFF, 0xFFFD, 0x2026, 0x0800, 0xD7FF, 0xE000};
            if (between(rng, 0, 1)) return encode(picks[between(rng, 0, 9)]);
            // Draws from 0x800 to 0xF7FF and moves the upper part past the 0x800 surrogates:
            // 0xD7FF stays, 0xD800 becomes 0xE000 and 0xF7FF becomes 0xFFFF.
            const int c = between(rng, 0x800, 0xFFFF - 0x800);
            return encode(static_cast<char32_t>(c >= 0xD800 ? c + 0x800 : c));  // no surrogate code points
        }
        case 6: return encode(static_cast<char32_t>(between(rng, 0xAC00, 0xD7A3)));  // Hangul
        case 7: return encode(static_cast<char32_t>(between(rng, 0x10000, 0x10FFFF)));  // astral
        case 8:  // a surrogate encoded as if it were a character: ill-formed
            // ED followed by A0 to BF would stand for U+D800 to U+DFFF.
            s += byte(0xED);
            s += byte(static_cast<unsigned>(between(rng, 0xA0, 0xBF)));
            s += byte(static_cast<unsigned>(between(rng, 0x80, 0xBF)));
            return s;
        case 9:  // overlong forms
            // Each form spends more bytes than its value needs: two for a value below 0x80, three
            // below 0x800, four below 0x10000.
            switch (between(rng, 0, 2)) {
                case 0: return {byte(static_cast<unsigned>(between(rng, 0xC0, 0xC1))),
                                byte(static_cast<unsigned>(between(rng, 0x80, 0xBF)))};
                case 1: return {byte(0xE0), byte(static_cast<unsigned>(between(rng, 0x80, 0x9F))), byte(0x80)};
                default:
                    return {byte(0xF0), byte(static_cast<unsigned>(between(rng, 0x80, 0x8F))), byte(0x80), byte(0x80)};
            }
        case 10: {  // a well-formed sequence cut short
            // Ranges whose encodings take 2, 3, 3 and 4 bytes. The two of 3 bytes leave out the
            // surrogates between them.
            const int lengths[][2] = {{0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
            const auto& range = lengths[between(rng, 0, 3)];
            const std::string whole = encode(static_cast<char32_t>(between(rng, range[0], range[1])));
            // Keeps from 1 byte to all but the last, so the piece is neither empty nor whole. The
            // shortest encoding here has 2 bytes, which leaves 1.
            return whole.substr(0, static_cast<std::size_t>(between(rng, 1, static_cast<int>(whole.size()) - 1)));
        }
        case 11:  // beyond U+10FFFF, or bytes that start nothing
            // F4 90 would start at U+110000, one past the last code point. F5 to FF occur nowhere
            // in UTF-8.
            if (between(rng, 0, 1)) {
                return {byte(0xF4), byte(static_cast<unsigned>(between(rng, 0x90, 0xBF))), byte(0x80), byte(0x80)};
            }
            return std::string(1, byte(static_cast<unsigned>(between(rng, 0xF5, 0xFF))));
        case 12: return std::string(1, byte(static_cast<unsigned>(between(rng, 0x80, 0xBF))));  // a lone continuation
        // The second E3 ends the first sequence and starts its own. A decoder that swallowed it
        // would lose the character after the replacement.
        case 13: return "\xE3\x81\xE3\x81\x82";  // a cut-off sequence right before a whole one
        default:
            for (int i = between(rng, 1, 6); i > 0; --i) s += byte(static_cast<unsigned>(between(rng, 0, 255)));
            return s;
    }
}

std::string random_text(Rng& rng) {
    std::string s;
    // About one text in 21 is long, with 50 to 300 pieces. The others have up to 10, and none at
    // all gives the empty text.
    const int pieces = between(rng, 0, 20) == 0 ? between(rng, 50, 300) : between(rng, 0, 10);
    for (int i = 0; i < pieces; ++i) s += piece(rng);
    return s;
}

std::string hex_of(std::string_view text) {
    std::string s;
    // Two digits, a space and the closing NUL. The cast below keeps bytes from 0x80 up from being
    // widened as negative numbers, which would print more than two digits.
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
    // In the first case F1 80 80 is cut off by E1, E1 80 by C2, and C2 by the letter b: three
    // stretches, three replacements. The lone 80, 80 and BF further on count one each. ED A0 80
    // gives three, since A0 cannot follow ED and so no stretch is longer than one byte.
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
        // The length counts characters after replacement, not bytes, and has to agree with the
        // decoder on every text.
        EXPECT_EQ(utf8_length(c.bytes), c.chars.size()) << hex_of(c.bytes);
    }

    // Then random texts; a prefix of n characters is exactly the first n of them.
    Rng rng(1106);
    // The seed is fixed, so a failing text comes up again on the next run.
    for (int i = 0; i < 3000; ++i) {
        const std::string text = random_text(rng);
        const std::u32string chars = reference_decode(text);
        ASSERT_TRUE(utf8_decode(text) == chars) << hex_of(text);
        ASSERT_EQ(utf8_length(text), chars.size()) << hex_of(text);
        // Goes one past the length, so a prefix longer than the text is tried too. There substr()
        // simply gives the whole.
        const std::size_t n = static_cast<std::size_t>(between(rng, 0, static_cast<int>(chars.size()) + 1));
        // The prefix is decoded again, so a cut inside a sequence would show up as a changed or
        // additional character.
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
        // Where char is signed a byte from 0x80 up is negative and fails the first half; where it
        // is unsigned it fails the second.
        for (const char c : json) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << hex_of(text);
        expect_plain_escapes(json);
        Json v;
        try {
            // The reader throws on text that is not JSON. Catching it here lets the failure show
            // both the output and the bytes it came from.
            v = JsonReader(json).read();
        } catch (const std::exception& e) {
            FAIL() << e.what() << " in " << json << " from " << hex_of(text);
        }
        // Exactly two items, the second intact, shows that the string was closed where it should
        // be and that no quote inside it ended it early.
        ASSERT_EQ(v.items.size(), 2u);
        ASSERT_EQ(v.items[0].kind, Json::String);
        // Compared with expected_text() and not with the raw bytes, as ill-formed stretches come
        // back as U+FFFD.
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
    // Returns a bool because the ASSERT macros need a function that returns nothing. Kind and
    // length are checked first, so the loop does not index past either list.
    auto same_lines = [](const Json& j, const std::vector<std::string>& v) {
        if (j.kind != Json::Array || j.items.size() != v.size()) return false;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (j.items[i].kind != Json::String || j.items[i].text != expected_text(v[i])) return false;
        }
        return true;
    };
    // The exact order in which to_json() writes the members. Comparing the whole list also catches
    // a member that is missing, repeated or added.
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
            // x takes any int, while w and h are always the two extremes, so every block tests the
            // widest numbers and the minus sign.
            block.x = between(rng, INT_MIN, INT_MAX);
            block.y = between(rng, -5, 5);
            block.w = INT_MAX;
            block.h = INT_MIN;
            block.text = random_text(rng);
            // The order counts: the checks below fetch the values by index, as long long, double,
            // Color and string. The widening comes before the multiplication by 3, so sizes beyond
            // 32 bits occur without overflow, up to 6442450941.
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
        // An ASSERT, since the lookups by name below make sense only if all the names are there.
        ASSERT_EQ(v.keys, order);
        EXPECT_TRUE(v.at("menuVisible").kind == Json::Bool && v.at("menuVisible").boolean == p.menuVisible);
        EXPECT_TRUE(v.at("blockPointer").kind == Json::Bool && v.at("blockPointer").boolean == p.blockPointer);
        EXPECT_TRUE(same_lines(v.at("leftLines"), p.leftLines));
        EXPECT_TRUE(same_lines(v.at("rightLines"), p.rightLines));
        EXPECT_TRUE(same_lines(v.at("modalLines"), p.modalLines));
        // Points into `p`, which lives until the end of this round.
        const std::pair<const char*, const std::string*> texts[] = {
            {"centerLine", &p.centerLine},       {"toastText", &p.toastText},
            {"modalKicker", &p.modalKicker},     {"modalTitle", &p.modalTitle},
            {"modalBody", &p.modalBody},         {"primaryAction", &p.primaryAction},
            {"primaryLabel", &p.primaryLabel},   {"secondaryAction", &p.secondaryAction},
            {"secondaryLabel", &p.secondaryLabel}};
        for (const auto& [key, value] : texts) EXPECT_EQ(v.at(key).text, expected_text(*value)) << key;

        const Json& blocks = v.at("contentBlocks");
        // The sizes must agree before both lists are walked with one index.
        ASSERT_EQ(blocks.items.size(), p.contentBlocks.size());
        for (std::size_t b = 0; b < blocks.items.size(); ++b) {
            const Json& j = blocks.items[b];
            const ContentBlock& block = p.contentBlocks[b];
            // The style entries are members of the block's own object, after "text" and in the
            // order they were added, not an object inside it.
            ASSERT_EQ(j.keys, (std::vector<std::string>{"x", "y", "w", "h", "text", "fontSize", "lineHeight",
                                                         "color", "label"}));
            // Whole numbers are compared as text, so a form such as 1e3 or 5.0 would fail even
            // though its value is right.
            EXPECT_EQ(j.at("x").text, std::to_string(block.x));
            EXPECT_EQ(j.at("w").text, std::to_string(block.w));
            EXPECT_EQ(j.at("h").text, std::to_string(block.h));
            EXPECT_EQ(j.at("text").text, expected_text(block.text));
            EXPECT_EQ(j.at("fontSize").text, std::to_string(std::get<long long>(block.style[0].second)));
            // Compared by value. Which text a fraction gets is tested further down.
            EXPECT_EQ(std::strtod(j.at("lineHeight").text.c_str(), nullptr), std::get<double>(block.style[1].second));
            // A colour travels as the string that hex() gives.
            EXPECT_EQ(j.at("color").text, std::get<Color>(block.style[2].second).hex());
            EXPECT_EQ(j.at("label").text, expected_text(std::get<std::string>(block.style[3].second)));
        }
    }
}

namespace {

// Significant digits of a number text, and the decimal exponent of its first one.
struct Digits {
    // Without leading or trailing zeros and without the point; empty for zero. "1234.5" gives
    // "12345" with exponent 3.
    std::string digits;
    int exponent = 0;
};

Digits digits_of(const std::string& text) {
    std::string body = text[0] == '-' ? text.substr(1) : text;
    int exponent_part = 0;
    // Splits off the exponent, if there is one; atoi() reads its sign as well.
    if (const std::size_t e = body.find_first_of("eE"); e != std::string::npos) {
        exponent_part = std::atoi(body.c_str() + e + 1);
        body = body.substr(0, e);
    }
    const std::size_t dot = body.find('.');
    // Without a point `dot` is npos, and substr() then takes the whole text.
    const std::string whole = body.substr(0, dot);
    const std::string all = whole + (dot == std::string::npos ? "" : body.substr(dot + 1));
    const std::size_t first = all.find_first_not_of('0');
    Digits d;
    if (first == std::string::npos) return d;  // zero
    d.digits = all.substr(first);
    // Trailing zeros carry no precision: "100.0" comes down to the single digit "1".
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    // The places before the point, less the leading zeros, plus the written exponent. For
    // "0.00125", `whole` has 1 digit and `first` is 3, so 1 - 1 - 3 + 0 = -3, as in 1.25e-3.
    // "1.5e+21" gives 1 - 1 - 0 + 21 = 21.
    d.exponent = static_cast<int>(whole.size()) - 1 - static_cast<int>(first) + exponent_part;
    return d;
}

bool reads_back(const std::string& text, double value) {
    const double back = std::strtod(text.c_str(), nullptr);
    // 0.0 == -0.0 holds, so the sign is compared on its own. Otherwise a lost minus on zero would
    // go unseen.
    return back == value && std::signbit(back) == std::signbit(value);
}

}  // namespace

TEST(JsonProperty, FractionsAreTheShortestTextThatReadsBack) {
    Rng rng(4);
    // Among these are pairs on both sides of the change of form: 9.9999e-5 and 1e-4,
    // 9999999999999998.0 and 1e16.
    std::vector<double> values{0.0,     -0.0,    1.0,         2.0,          0.1,          1.15,        1.25,
                               1e-5,    9.9999e-5, 1e-4,      1e15,         9999999999999998.0, 1e16, 1e21,
                               DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_MAX,    5e-324,       0.3,         2.5e-8,
                               123456789012345680.0, 1.0 / 3, 2.0 / 3,     100.0,        -1234.5};
    // From the smallest subnormal to the largest power of two. Below a normal power of two the
    // next double is half as far away as above it, so the range of texts that read back is
    // lopsided.
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));  // where neighbours are uneven
    for (int i = 0; i < 3000; ++i) {
        // Random bits reach every magnitude evenly, which random decimals would not. Infinities
        // and NaNs among them are dropped, as they have no digits to check.
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
        // Numbers with two decimals, the kind whose short text is easily spoilt by printing too
        // many digits.
        values.push_back(static_cast<double>(between(rng, -100000, 100000)) / 100.0);
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), between(rng, -90, 40)));
    }
    for (const double v : values) {
        const std::string text = json_fraction(v);
        // Adds the text to any failure in this round.
        SCOPED_TRACE(text);
        ASSERT_NO_THROW((void)JsonReader(text).read());
        ASSERT_TRUE(reads_back(text, v));
        const Digits d = digits_of(text);
        // A fraction always shows itself as one: a point or an exponent.
        ASSERT_NE(text.find_first_of(".e"), std::string::npos);
        // Zero has no significant digits, so the checks of form and length below do not apply.
        if (d.digits.empty()) continue;  // zero: "0.0" or "-0.0"
        // Exponent form exactly for the very small and the very large.
        ASSERT_EQ(text.find('e') != std::string::npos, d.exponent < -4 || d.exponent >= 16);
        if (text.find('e') != std::string::npos) {
            const char sign = text[text.find('e') + 1];
            ASSERT_TRUE(sign == '-' || sign == '+');
            // The 2 taken off stands for the "e" and the sign: "1e-05" has 5 characters with the
            // "e" at 1, which leaves 5 - 1 - 2 = 2.
            ASSERT_GE(text.size() - text.find('e') - 2, 2u);  // at least two exponent digits
        }
        const int n = static_cast<int>(d.digits.size());
        // One digit cannot be made shorter.
        if (n == 1) continue;
        // No shorter precision of printf reads back ...
        for (int p = 1; p < n; ++p) {
            char buffer[400];
            // "%g" takes the number of significant digits, so this tries the value rounded to 1, 2
            // and so on up to n - 1 of them. For 1.15 these are "1" and "1.1".
            std::snprintf(buffer, sizeof buffer, "%.*g", p, v);
            ASSERT_FALSE(reads_back(buffer, v)) << buffer;
        }
        // ... and neither does any other decimal of n - 1 digits: near the value there
        // are only the nearest one and its two neighbours.
        char buffer[400];
        // "%e" writes one digit before the point and n - 2 after it, n - 1 in all. 1.15 has n = 3
        // and becomes "1.1e+00". The sign is left out here and in the comparison below.
        std::snprintf(buffer, sizeof buffer, "%.*e", n - 2, std::fabs(v));
        std::string nearest(buffer);
        const std::size_t e = nearest.find('e');
        const int exponent = std::atoi(nearest.c_str() + e + 1);
        nearest = nearest.substr(0, e);
        // Without the point the digits are a whole number, here 11. For n = 2 there is no point to
        // remove.
        nearest.erase(std::remove(nearest.begin(), nearest.end(), '.'), nearest.end());
        // 17 digits are enough for any double, so the n - 1 digits of a shortest text are at most
        // 16 and fit a long long.
        const long long mantissa = std::atoll(nearest.c_str());
        for (const long long m : {mantissa - 1, mantissa, mantissa + 1}) {
            // Removing the point moved n - 2 digits in front of it, and the exponent makes up for
            // that: 10e-1, 11e-1 and 12e-1 are tried for 1.15, and none of them may read back as
            // it.
            const std::string shorter = std::to_string(m) + "e" + std::to_string(exponent - (n - 2));
            ASSERT_FALSE(reads_back(shorter, std::fabs(v))) << shorter;
        }
    }
    // JSON has no way to write these as numbers, so they become null.
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(json_fraction(v), "null");
}
