// SPDX-License-Identifier: Apache-2.0
#pragma once
// The chart of the share of right answers of every game over time.

#include <cstddef>
#include <string>
#include <vector>

#include "session/log_format.h"

namespace boramsol {

// The chart draws at most this many games, the latest.
inline constexpr std::size_t CHART_MOST_POINTS = 200;

// Inline SVG pictures (a wide one for a desktop, a narrow one for a phone, the page's
// style shows one; one point per game with answers, filled for a finished game,
// hollow for a stopped one, a line through the finished ones), the legend, and how
// many games had no answer and so no point. Every text in it is made from parsed
// numbers or fixed words, or escaped, so a log file that was tampered with cannot
// put markup into the page that shows it. No style attributes: the browser's page
// inserts it under its Content-Security-Policy.
std::string render_score_chart(const std::vector<SessionRecord>& rows);

}  // namespace boramsol
