#pragma once
// The caregivers' report: reads the practice logs the game writes, merges them and
// turns them into one self-contained HTML page (no scripts, fonts or images from
// elsewhere).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session/local_time.h"

namespace boramsol {

// The name of the game's log file inside a session_logs folder.
inline constexpr std::string_view SESSION_LOG_FILE_NAME = "kelvory_28_boramsol_sessions.csv";

// One row of the log.
struct SessionRecord {
    std::string game;
    bool completed = false;  // "completed", else "stopped"
    LocalDateTime started_at;
    LocalDateTime ended_at;
    long long duration_seconds = 0;
    std::string language;
    long long levels_cleared = 0;
    long long correct_actions = 0;
    long long wrong_actions = 0;
    long long hints_used = 0;
    long long restarts = 0;
    long long score = 0;

    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

// The records of a CSV text (RFC 4180 quoting, CR LF or LF line ends). Header lines
// and blank lines are passed over; every other line that is not a valid row (wrong
// number of fields, broken quoting, a number or time that does not parse, an unknown
// status) is counted in `skipped_lines` and left out.
struct ParsedLog {
    std::vector<SessionRecord> rows;
    std::size_t skipped_lines = 0;
};
ParsedLog parse_session_log(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS" with a real calendar date and clock time; false otherwise.
bool parse_local_time(std::string_view text, LocalDateTime& out);

// Seconds since 1970-01-01T00:00:00 of the same (naive local) clock.
long long seconds_since_epoch(const LocalDateTime& t);

// Several log files together.
struct SessionReport {
    std::vector<SessionRecord> rows;  // without repeats, newest first
    std::size_t skipped_lines = 0;
    std::vector<std::filesystem::path> looked_at;  // every file asked for, in order
    std::vector<std::filesystem::path> found;      // those that could be read
};
// Reads each file (a missing or unreadable one contributes nothing), drops rows that
// appear more than once and sorts the rest newest first.
SessionReport load_session_logs(const std::vector<std::filesystem::path>& files);

// The same for log texts already read (`looked_at` and `found` stay empty).
SessionReport merge_session_logs(const std::vector<std::string_view>& texts);

// The resource folder's log, then the per-user data folder's.
std::vector<std::filesystem::path> default_log_files();

struct WeekCount {
    LocalDateTime week_start;  // a Monday, 00:00
    std::size_t sessions = 0;
};

struct ReportSummary {
    std::size_t sessions = 0;
    std::size_t completed = 0;
    std::size_t stopped = 0;
    std::size_t stopped_with_answers = 0;  // stopped after at least one answer
    std::size_t without_answers = 0;       // no answer at all (0 right, 0 wrong)
    int completion_percent = 0;  // rounded; 0 without sessions
    long long total_seconds = 0;  // negative durations (a clock set back) count as 0; held
                                  // at the largest number rather than running over
    std::vector<WeekCount> weeks;  // oldest first, the last one holds `today`
};
// Sessions are placed in weeks by their start time.
ReportSummary summarize(const std::vector<SessionRecord>& rows, const LocalDateTime& today,
                        int week_count = 8);

// The row as the game writes it to the log (without its line end); two rows with
// the same line are one game.
std::string session_log_line(const SessionRecord& row);

// Right and wrong answers together (a negative count read as 0, held at the
// largest number rather than running over).
long long answer_count(const SessionRecord& row);
// Whether the game had an answer at all; one without has no share of right answers.
bool has_answers(const SessionRecord& row);
// How far the game went: the level of its last answer (5 answers a level, at most
// the game's 20), 0 without an answer. The log's levels_cleared stays 0 in this
// game, so this comes from the answers.
int levels_reached(const SessionRecord& row);

// The share of right answers, 0..100; 0 when there were none.
double score_percent(const SessionRecord& row);

// "3시간 5분", "12분", "0분".
std::string format_hours_minutes(long long seconds);

// & < > " ' as character references.
std::string html_escape(std::string_view text);

// The report's cards: games, finished, stopped after some answers, left before any
// answer, time practised.
std::string render_summary_cards(const ReportSummary& summary);

// The chart of the share of right answers of every game over time: inline SVG
// pictures (a wide one for a desktop, a narrow one for a phone, the page's style
// shows one; one point per game with answers, filled for a finished game, hollow
// for a stopped one, a line through the finished ones), the legend, and how many
// games had no answer and so no point. Every text in it is made from parsed
// numbers or fixed words, or escaped, so a log file that was tampered with cannot
// put markup into the page that shows it. No style attributes: the browser's page
// inserts it under its Content-Security-Policy.
std::string render_score_chart(const std::vector<SessionRecord>& rows);

// Every game as a line of a list under its day, in the rows' order: time, how it
// ended, how far it went, right answers, time taken.
std::string render_game_list(const std::vector<SessionRecord>& rows);

// What the browser build's page shows of its practice log: the cards, the chart
// and the list of games; empty when there are no rows.
std::string render_practice_view_html(const SessionReport& report);

// The whole page. `today` decides the weeks of the summary.
std::string render_report_html(const SessionReport& report, const LocalDateTime& today);

}  // namespace boramsol
