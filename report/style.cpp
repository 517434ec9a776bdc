#include "report/style.h"

#include "report/style_sheet.h"

namespace boramsol {

namespace {

constexpr std::size_t STYLE_SIZE = fill_palette(REPORT_STYLE_SHEET);

constexpr std::array<char, STYLE_SIZE> STYLE = [] {
    std::array<char, STYLE_SIZE> text{};
    fill_palette(REPORT_STYLE_SHEET, text.data());
    return text;
}();

}  // namespace

std::string_view report_style() { return {STYLE.data(), STYLE.size()}; }

}  // namespace boramsol
