// SPDX-License-Identifier: Apache-2.0
#include "report/style.h"

#include "report/style_sheet.h"

namespace boramsol {

const char* report_style() { return in_palette<REPORT_STYLE_SHEET>(); }

}  // namespace boramsol
