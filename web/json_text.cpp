// SPDX-License-Identifier: Apache-2.0
#include "web/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/utf8.h"

namespace boramsol {

namespace {

void append_unicode_escape(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit & 0xFFFFu);
    out += buffer;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char32_t c : utf8_decode(text)) {
        switch (c) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\b': out += "\\b"; continue;
            case U'\f': out += "\\f"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\t': out += "\\t"; continue;
            default: break;
        }
        if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            append_unicode_escape(out, static_cast<unsigned>(c));
        } else {
            const unsigned v = static_cast<unsigned>(c) - 0x10000u;
            append_unicode_escape(out, 0xD800u + (v >> 10));
            append_unicode_escape(out, 0xDC00u + (v & 0x3FFu));
        }
    }
    out += '"';
}

std::string json_fraction(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // The fewest significant digits that read back to the same value. The nearest
    // decimal of n digits is tried first; at a power of two the values below lie
    // closer together than those above, so when the nearest one (below the value)
    // misses, the next one up may still read back.
    const bool negative = std::signbit(value);
    std::string mantissa;
    int exponent = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
        // buffer holds "d.ddde[+-]xx": take the digits and the exponent apart.
        const std::string text(buffer);
        const std::size_t e = text.find('e');
        mantissa = text.substr(0, e);
        mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
        exponent = std::atoi(text.c_str() + e + 1);
        if (std::strtod(buffer, nullptr) == std::fabs(value)) break;
        std::string up = mantissa;
        int up_exponent = exponent;
        std::size_t i = up.size();
        while (i > 0 && up[i - 1] == '9') up[--i] = '0';
        if (i == 0) {
            up = "1" + up.substr(1);  // 9.99 -> 10.0: one digit fewer is 1.00 with a larger exponent
            up_exponent += 1;
        } else {
            up[i - 1] = static_cast<char>(up[i - 1] + 1);
        }
        const std::string up_text = up.substr(0, 1) + "." + up.substr(1) + "e" + std::to_string(up_exponent);
        if (std::strtod(up_text.c_str(), nullptr) == std::fabs(value)) {
            mantissa = up;
            exponent = up_exponent;
            break;
        }
    }
    // Trailing zeros carry no digits.
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 16) {
        out += mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += "." + mantissa.substr(1);
        char exp_text[16];
        std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp_text;
    }
    if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    } else if (static_cast<std::size_t>(exponent) + 1 >= mantissa.size()) {
        out += mantissa + std::string(static_cast<std::size_t>(exponent) + 1 - mantissa.size(), '0') + ".0";
    } else {
        out += mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
               mantissa.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return out;
}

std::string number_text(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    const std::string s = json_fraction(v);
    return s == "null" ? (std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity")) : s;
}

}  // namespace boramsol
