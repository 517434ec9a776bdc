#pragma once
// The look of the caregivers' report: its style sheet, in the game's palette.

#include <string>
#include <string_view>

#include "common/color.h"

namespace boramsol {

// A colour as CSS and SVG write it: "#rgb" where each pair of digits repeats
// ("#fff"), else "#rrggbb".
std::string css_color(const Color& color);

// The report page's style sheet: report/report_style.css, with every {{NAME}} in it
// the palette's colour of that name (COLORS, SUCCESS_TEXT, TABLE_HEADING). A name
// the palette lacks is left as it stands.
const std::string& report_style();

// The same filling for any text, with the palette's colours.
std::string fill_palette(std::string_view text);

}  // namespace boramsol
