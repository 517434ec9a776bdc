// SPDX-License-Identifier: Apache-2.0
// Character counting for the first-two-characters rule of the option draw.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/utf8.h"

namespace boramsol {
namespace {

TEST(LevelsUtf8Prefix, CountsCodePointsNotBytes) {
    struct Case {
        std::string_view text;
        std::size_t n;
        std::string_view expected;
    };
    const Case cases[] = {
        {"한 걸음부터", 2, "한 "},          // 3-byte Hangul, then a space
        {"한 걸음부터", 1, "한"},
        {"태산", 2, "태산"},                // exactly as long: the whole text
        {"온다", 5, "온다"},                // shorter: the whole text
        {"abc", 2, "ab"},
        {"", 2, ""},
        {"abc", 0, ""},
        {"\U0001F600x", 1, "\U0001F600"},   // a 4-byte character stays whole
        {"\U0001F600x", 2, "\U0001F600x"},
        {"\xED\x95", 1, "\xED\x95"},        // a cut-off sequence counts as one character
        {"\xE3\x81" "A", 1, "\xE3\x81"},     // ... also when another character cuts it off
        {"\xED\xA0\x80", 1, "\xED"},        // a surrogate's bytes: ED cannot go on with A0
        {"\xFF\xEA\xB0\x80", 1, "\xFF"},    // a stray byte, then "가"
        {"\xFF\xEA\xB0\x80", 2, "\xFF\xEA\xB0\x80"},
        {"\x80\x80", 1, "\x80"},            // lone continuation bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.n));
        EXPECT_EQ(utf8_prefix(c.text, c.n), c.expected);
    }
}

TEST(LevelsUtf8Prefix, LengthAndDecode) {
    EXPECT_EQ(utf8_length("한 길 사람 속은 모른다"), 13u);
    EXPECT_EQ(utf8_length("a\U0001F600\xFF"), 3u);
    const std::u32string decoded = utf8_decode("가 \U0001F600\xC0");
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_TRUE(decoded[0] == U'\uAC00');
    EXPECT_TRUE(decoded[1] == U' ');
    EXPECT_TRUE(decoded[2] == U'\U0001F600');
    EXPECT_TRUE(decoded[3] == U'\uFFFD');  // 0xC0 never starts a well-formed sequence
}

}  // namespace
}  // namespace boramsol
