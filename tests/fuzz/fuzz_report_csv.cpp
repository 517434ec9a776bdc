// SPDX-License-Identifier: Apache-2.0
// The caregivers' report reading log files that anyone may have edited: any bytes
// must parse without a crash or a sanitizer report, every row kept must read back
// the same from the line the game would write for it, and the pages made from the
// rows (the report file and the browser's practice-log view) must hold exactly the
// markup the writer makes, whatever the rows' texts say.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/session_report.h"
#include "session/csv.h"
#include "session/local_time.h"
#include "tests/fuzz/fuzz_support.h"

using namespace boramsol;

namespace {

using fuzz_support::fail;

// The page's tags in order, each as written ("<td class=\"num\">"). The text between
// them must hold no '>' either: the writer escapes it, so one there came in raw.
std::vector<std::string_view> tags_of(std::string_view html) {
    std::vector<std::string_view> tags;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        const std::string_view text = html.substr(at, open == std::string_view::npos ? open : open - at);
        if (text.find('>') != std::string_view::npos) fail("a raw '>' in the page's text", text);
        if (open == std::string_view::npos) break;
        const std::size_t close = html.find('>', open);
        if (close == std::string_view::npos) fail("a tag left open", html.substr(open));
        tags.push_back(html.substr(open, close + 1 - open));
        at = close + 1;
        // The style sheet is the writer's own text: step over it whole.
        if (tags.back() == "<style>") {
            const std::size_t end = html.find("</style>", at);
            if (end == std::string_view::npos) fail("a style sheet left open");
            at = end;
        }
    }
    return tags;
}

// The rows with every text of theirs replaced by the game's own, and times and
// numbers as they were: the page made from these is the writer's markup alone.
SessionReport tamed(SessionReport report) {
    for (SessionRecord& row : report.rows) {
        row.game = "kelvory_28_boramsol";
        row.language = "ko";
    }
    return report;
}

void same_markup(const std::string& page, const std::string& plain, const char* what) {
    if (tags_of(page) != tags_of(plain)) fail(what, page);
}

const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A form feed splits the input into two files, so that merging is tried too.
    const std::size_t split = input.find('\f');
    std::vector<std::string_view> files{input.substr(0, split)};
    if (split != std::string_view::npos) files.push_back(input.substr(split + 1));

    const SessionReport report = merge_session_logs(files);

    for (const SessionRecord& row : report.rows) {
        // After the header, as in a log file (a byte-order mark only counts at its start).
        const std::string line = session_log_line(row);
        const ParsedLog back = parse_session_log(HEADER + line);
        if (back.rows.size() != 1 || back.skipped_lines != 0 || !(back.rows[0] == row))
            fail("a kept row does not read back from its own line", line);
        for (const std::string& text : {row.game, row.language}) {
            const std::string escaped = html_escape(text);
            if (escaped.find_first_of("<>\"'") != std::string::npos)
                fail("html_escape let markup through", escaped);
            for (std::size_t amp = escaped.find('&'); amp != std::string::npos;
                 amp = escaped.find('&', amp + 1)) {
                const std::string_view rest = std::string_view(escaped).substr(amp);
                if (rest.rfind("&amp;", 0) && rest.rfind("&lt;", 0) && rest.rfind("&gt;", 0) &&
                    rest.rfind("&quot;", 0) && rest.rfind("&#39;", 0))
                    fail("a bare '&' after html_escape", escaped);
            }
        }
    }

    // "Today" is the newest game's day when there is one, so the weeks reach back
    // from every date a log can hold.
    LocalDateTime today;
    today.year = 2026, today.month = 12, today.day = 18, today.hour = 12;
    if (!report.rows.empty()) today = report.rows.front().started_at;

    const SessionReport plain = tamed(report);
    same_markup(render_report_html(report, today), render_report_html(plain, today), "report page");
    same_markup(render_practice_view_html(report), render_practice_view_html(plain), "practice view");
    return 0;
}
