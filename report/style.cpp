#include "report/style.h"

#include "report/style_sheet.h"

namespace boramsol {

std::string_view report_style() { return in_palette<REPORT_STYLE_SHEET>(); }

}  // namespace boramsol
