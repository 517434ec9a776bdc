#include "report/style.h"

#include <cstddef>
#include <optional>

#include "content/constants.h"

// report/report_style.css, embedded by the build.
extern const unsigned char boramsol_report_style[];
extern const std::size_t boramsol_report_style_size;

namespace boramsol {

namespace {

std::optional<Color> palette_color(std::string_view name) {
    for (const auto& [key, color] : COLOR_TABLE)
        if (key == name) return color;
    if (name == "SUCCESS_TEXT") return SUCCESS_TEXT;
    if (name == "TABLE_HEADING") return TABLE_HEADING;
    return std::nullopt;
}

}  // namespace

std::string css_color(const Color& c) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    const auto doubled = [](std::uint8_t v) { return v >> 4 == (v & 15); };
    std::string text = "#";
    if (doubled(c.r) && doubled(c.g) && doubled(c.b)) {
        for (const std::uint8_t v : {c.r, c.g, c.b}) text += DIGITS[v & 15];
    } else {
        for (const std::uint8_t v : {c.r, c.g, c.b}) {
            text += DIGITS[v >> 4];
            text += DIGITS[v & 15];
        }
    }
    return text;
}

std::string fill_palette(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{{", at);
        const std::size_t close = open == std::string_view::npos ? open : text.find("}}", open + 2);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        if (const std::optional<Color> color = palette_color(name)) {
            out += css_color(*color);
        } else {
            out.append(text.substr(open, close + 2 - open));
        }
        at = close + 2;
    }
    out.append(text.substr(at));
    return out;
}

const std::string& report_style() {
    static const std::string style = fill_palette(std::string_view(
        reinterpret_cast<const char*>(boramsol_report_style), boramsol_report_style_size));
    return style;
}

}  // namespace boramsol
