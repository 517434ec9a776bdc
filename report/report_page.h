// SPDX-License-Identifier: Apache-2.0
#pragma once
// The caregivers' report as one self-contained HTML page (no scripts, fonts or images
// from elsewhere), and the parts of it the browser's view of the log shows too.

#include <cstddef>
#include <string>
#include <vector>

#include "content/file_names.h"
#include "report/log_loading.h"
#include "report/summary.h"
#include "session/local_time.h"

namespace boramsol {

// The report's cards: games, finished, stopped after some answers, left before any
// answer, time practised.
std::string render_summary_cards(const ReportSummary& summary);

// Every game as a line of a list under its day, in the rows' order: time, how it
// ended ("끝까지 마침", "3단계 마침" for a game left just after a level's last
// answer, "중간까지 함", "답하기 전에 나감"), how far it went, right answers, time taken.
std::string render_game_list(const std::vector<SessionRecord>& rows);
// The same for the rows [first, end).
std::string render_game_list(const std::vector<SessionRecord>& rows, std::size_t first, std::size_t end);

// Whether the page names the log files it read: the desktop's report does, for
// the one who looks after the computer; the report a player sends from the browser
// does not (its file lives in the browser's storage, and its name is no word of hers).
enum class ReportFiles { Named, Unnamed };

// The whole page. `today` decides the weeks of the summary.
std::string render_report_html(const SessionReport& report, const LocalDateTime& today,
                               ReportFiles files = ReportFiles::Named);

// Whose page it is, on a device with several players: her name in the title and the
// heading, and a link back to the page of all of them (none when `back` is empty).
struct ReportOwner {
    std::string name;
    std::string back;
};
std::string render_report_html(const SessionReport& report, const LocalDateTime& today, ReportFiles files,
                               const ReportOwner& owner);

}  // namespace boramsol
