#include "common/utf8.h"

namespace boramsol {

namespace {

struct Step {
    std::size_t length;  // bytes taken, at least 1
    char32_t code_point;
};

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Reads the character at text[pos]; an ill-formed sequence yields one byte of U+FFFD.
Step read_one(std::string_view text, std::size_t pos) {
    constexpr Step INVALID{1, U'\uFFFD'};
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) return Step{1, lead};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return INVALID;
    }
    if (text.size() - pos < length) return INVALID;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) return INVALID;
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return INVALID;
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

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Step step = read_one(text, pos);
        out.push_back(step.code_point);
        pos += step.length;
    }
    return out;
}

}  // namespace boramsol
