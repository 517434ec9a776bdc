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

// The same, a piece at a time, so that a long log can be read without holding up
// the page that shows it. The text must outlive the reader.
class SessionLogReader {
public:
    explicit SessionLogReader(std::string_view text);
    // Reads whole records until at least `budget` more bytes are read or the text
    // ends, adding their rows and bad lines to `out`; true once the text is read.
    bool read(ParsedLog& out, std::size_t budget = static_cast<std::size_t>(-1));
    bool done() const { return _at >= _text.size(); }
    std::size_t bytes_read() const { return _at; }

private:
    void _read_quoted_record(ParsedLog& out);

    std::string_view _text;
    std::size_t _at = 0;
};

// "YYYY-MM-DDTHH:MM:SS" with a real calendar date and clock time; false otherwise.
bool parse_local_time(std::string_view text, LocalDateTime& out);

// Seconds since 1970-01-01T00:00:00 of the same (naive local) clock.
long long seconds_since_epoch(const LocalDateTime& t);

// Several log files together.
struct SessionReport {
    std::vector<SessionRecord> rows;  // newest first
    std::size_t skipped_lines = 0;
    std::vector<std::filesystem::path> looked_at;  // every file asked for, in order
    std::vector<std::filesystem::path> found;      // those that could be read
};
// Reads each file (a missing or unreadable one contributes nothing) and sorts the rows
// newest first. Every row of a file is a game, identical rows too; a row found in
// two files is one game saved to both, counted as often as one file holds it.
SessionReport load_session_logs(const std::vector<std::filesystem::path>& files);

// The same for log texts already read (`looked_at` and `found` stay empty).
SessionReport merge_session_logs(const std::vector<std::string_view>& texts);

// Newest start first, then newest end; rows alike in both keep their order.
void sort_newest_first(std::vector<SessionRecord>& rows);

// One log file read a piece at a time, for the browser build's view of its log:
// every row counts (identical ones too), newest first once the reading is done.
class PracticeLogReading {
public:
    // `text` is the file's bytes; `name` is how the report names the file.
    PracticeLogReading(std::string text, const std::filesystem::path& name);
    PracticeLogReading(const PracticeLogReading&) = delete;
    PracticeLogReading& operator=(const PracticeLogReading&) = delete;

    // Reads on by at least `budget` bytes, or (after the last piece) puts the rows in
    // order; true once that is done.
    bool read(std::size_t budget);
    bool done() const { return _done; }
    // The rows read so far (all of them, sorted, once done).
    const SessionReport& report() const { return _report; }

private:
    std::string _text;
    SessionLogReader _reader;
    ParsedLog _log;
    SessionReport _report;
    bool _parsed = false;
    bool _done = false;
};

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

// "3시간 5분", "12분", and under a minute "35초".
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
// ended ("끝까지 마침", "3단계 마침" for a game left just after a level's last
// answer, "중간까지 함", "답하기 전에 나감"), how far it went, right answers, time taken.
std::string render_game_list(const std::vector<SessionRecord>& rows);
// The same for the rows [first, end).
std::string render_game_list(const std::vector<SessionRecord>& rows, std::size_t first, std::size_t end);

// The chart draws at most this many games, the latest.
inline constexpr std::size_t CHART_MOST_POINTS = 200;
// The browser's list of games comes in pages of about this many (whole days).
inline constexpr std::size_t PRACTICE_VIEW_PAGE_GAMES = 50;
// What the view and the report say of a file that has lines but none that reads as a game.
inline constexpr const char* NO_READABLE_ROW = "읽을 수 있는 게임 기록이 없습니다.";

// "읽을 수 없는 줄 3개는 건너뛰었습니다."
std::string skipped_lines_text(std::size_t lines);

// What the browser build's page shows of its practice log: the cards, how many
// lines could not be read, the chart and the first page of the list of games (a
// "더 보기" button, data-more="FIRST", asks for the next); with lines that could not
// be read but no row, that and the note; empty when the log has neither.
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

// The report page's file name (boramsol-report's output when none is given).
inline constexpr std::string_view REPORT_FILE_NAME = "boramsol-report.html";

// The whole page. `today` decides the weeks of the summary.
std::string render_report_html(const SessionReport& report, const LocalDateTime& today);

}  // namespace boramsol
