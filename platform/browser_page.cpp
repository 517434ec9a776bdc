// SPDX-License-Identifier: Apache-2.0
#include "platform/browser_page.h"

#include <cmath>

namespace boramsol {

namespace {

std::optional<double> finite(double v) {
    if (std::isfinite(v)) return v;
    return std::nullopt;
}

}  // namespace

CanvasMetrics canvas_metrics_from_values(const double (&v)[8]) {
    return CanvasMetrics{finite(v[0]), finite(v[1]), finite(v[2]), finite(v[3]),
                         finite(v[4]), finite(v[5]), finite(v[6]), finite(v[7])};
}

std::optional<PageValue> page_value_from(int kind, double number, const char* text, long length) {
    switch (kind) {
        case 1: return PageValue(number != 0);
        case 2: return PageValue(number);
        case 3:
            if (text == nullptr || length < 0) return std::nullopt;
            return PageValue(std::string(text, static_cast<std::size_t>(length)));
        default: return std::nullopt;
    }
}

}  // namespace boramsol
