// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the browser build's page shows of its practice log, a page of games at a
// time, and the few lines sent to the family with the report.

#include <cstddef>
#include <string>
#include <vector>

#include "report/log_loading.h"
#include "session/local_time.h"

namespace boramsol {

// The browser's list of games comes in pages of about this many (whole days).
inline constexpr std::size_t PRACTICE_VIEW_PAGE_GAMES = 50;

// The cards, how many lines could not be read, the chart and the first page of the
// list of games (a "더 보기" button, data-more="FIRST", asks for the next); with
// lines that could not be read but no row, that and the note; empty when the log
// has neither.
std::string render_practice_view_html(const SessionReport& report);
// The page of the list that begins at row `first`, with the button for the next
// one when rows remain; empty past the last row.
std::string render_practice_view_page(const SessionReport& report, std::size_t first);
// The end of the page of the list that begins at row `first`: at least
// PRACTICE_VIEW_PAGE_GAMES rows and the rest of the last one's day, unless that day
// alone would make the page more than three times as long.
std::size_t practice_view_page_end(const std::vector<SessionRecord>& rows, std::size_t first);

// A few lines for the family, sent with the report: games and time, the furthest
// level, the last week (today and the six days before) and the last game.
std::string render_share_text(const SessionReport& report, const LocalDateTime& today);

}  // namespace boramsol
