// SPDX-License-Identifier: Apache-2.0
#include "common/utf8.h"

namespace boramsol {

namespace {

struct Step {
    std::size_t length;  // bytes taken, at least 1
    char32_t code_point;
};

// Reads the character at text[pos]. An ill-formed sequence yields one U+FFFD for
// its longest start that could have begun a character (its "maximal subpart", the
// Unicode practice that browsers follow too): a lead byte with the continuation
// bytes it allows, cut short; a byte that starts nothing is one U+FFFD by itself.
Step read_one(std::string_view text, std::size_t pos) {
    constexpr char32_t REPLACEMENT = U'\uFFFD';
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return Step{1, lead};
    std::size_t length = 0;
    char32_t value = 0;
    // The range of the second byte; it rules out overlong forms, surrogates and
    // values above U+10FFFF, so no decoded value needs checking afterwards.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return Step{1, REPLACEMENT};
    }
    for (std::size_t taken = 1; taken < length; ++taken) {
        if (pos + taken >= text.size()) return Step{taken, REPLACEMENT};
        const auto byte = static_cast<unsigned char>(text[pos + taken]);
        if (byte < low || byte > high) return Step{taken, REPLACEMENT};
        value = (value << 6) | (byte & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return Step{length, value};
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t code_points) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < code_points && pos < text.size(); ++n) {
        pos += read_one(text, pos).length;
    }
    return text.substr(0, pos);
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += read_one(text, pos).length;
    return count;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Step step = read_one(text, pos);
        out.push_back(step.code_point);
        pos += step.length;
    }
    return out;
}

std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace boramsol
