/*
 * Checks the session report from log text to finished HTML. CSV text is parsed into session
 * records, records from several files are merged and summed up, and the sums and records are
 * rendered as cards, a chart and a table. Most inputs are built by the small helpers below, which
 * give one well-formed line whose single parts a test can spoil or vary. Tests that need files
 * write them into a temporary folder of their own, and dates are passed in as values, so the
 * expected weeks and durations are fixed numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/session_report.h"
#include "session/local_time.h"
#include "session/shared_session_logger.h"
#include "temp_folder.h"

using boramsol::LocalDateTime;
using boramsol::SessionRecord;
using boramsol::testing_support::TempFolder;

namespace {

// The twelve columns in the order in which every hand-written row below lists its values. The line
// end belongs to the constant, so a row can be appended directly.
const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

// A valid row; `started` is "YYYY-MM-DDTHH:MM:SS".
std::string row(const std::string& started, const std::string& status = "completed",
                int correct = 8, int wrong = 2, int score = 8, int seconds = 600) {
    // The start time is used for the end time too, while the duration stays at its own value, 600
    // by default. A malformed `started` therefore spoils both time fields but still makes only one
    // bad line.
    return "kelvory_28_boramsol," + status + "," + started + "," + started + "," +
           std::to_string(seconds) + ",ko,3," + std::to_string(correct) + "," +
           std::to_string(wrong) + ",1,0," + std::to_string(score) + "\r\n";
}

// Counts matches that do not overlap, since each search resumes behind the previous match. The
// needle must not be empty: the position would then never advance and the loop would not end.
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Month and day count from 1, as in the log text. Leaving out the time gives midnight, which is
// also how the start of a week is written in the summary test.
LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    LocalDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

}  // namespace

TEST(ReportCsv, ReadsARowIntoEveryField) {
    const auto log = boramsol::parse_session_log(
        HEADER + "kelvory_28_boramsol,stopped,2024-05-01T10:00:00,2024-05-01T10:12:30,750,ko,2,"
                 "7,3,4,1,6\r\n");
    // Stops the test here if the count is off, because the next lines index into the rows.
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.skipped_lines, 0u);
    const SessionRecord& r = log.rows[0];
    EXPECT_EQ(r.game, "kelvory_28_boramsol");
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.started_at, at(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(r.ended_at, at(2024, 5, 1, 10, 12, 30));
    EXPECT_EQ(r.duration_seconds, 750);
    EXPECT_EQ(r.language, "ko");
    // The six counters have six different values, so two columns read in the wrong order cannot
    // cancel out.
    EXPECT_EQ(std::vector<long long>({r.levels_cleared, r.correct_actions, r.wrong_actions,
                                      r.hints_used, r.restarts, r.score}),
              std::vector<long long>({2, 7, 3, 4, 1, 6}));
}

TEST(ReportCsv, QuotedFieldsAndLineEnds) {
    // Quoted commas, doubled quotes and a line break inside a field; LF-only and CRLF lines
    // mixed; a last line without a line end; blank lines passed over.
    const std::string text =
        HEADER +
        "\"a,\"\"b\"\"\r\nc\",completed,2024-05-01T10:00:00,2024-05-01T10:01:00,60,ko,1,1,0,0,0,1\n"
        "\n"
        "\"plain\",stopped,2024-05-02T10:00:00,2024-05-02T10:01:00,60,\"ko\",1,1,0,0,0,1";
    // The first record spans two physical lines: its quoted game name holds a comma, a pair of
    // doubled quotes and a CRLF. Splitting at line ends before looking at quotes would break it
    // into two bad lines.
    const auto log = boramsol::parse_session_log(text);
    ASSERT_EQ(log.rows.size(), 2u);
    // The blank line between the records is neither a row nor a skipped line.
    EXPECT_EQ(log.skipped_lines, 0u);
    EXPECT_EQ(log.rows[0].game, "a,\"b\"\r\nc");
    EXPECT_EQ(log.rows[1].game, "plain");
    EXPECT_EQ(log.rows[1].language, "ko");
}

TEST(ReportCsv, ReadsBackWhatTheGameWrites) {
    TempFolder folder;
    LocalDateTime now = at(2024, 5, 1, 10, 0, 0);
    {
        // The inner block ends the logger's life before the file is loaded, so the report sees
        // only what has reached the disk by then.
        boramsol::SessionLogOptions options;
        options.log_dir = folder.path();
        // The clock captures `now` by reference, so assigning to `now` later moves the logger's
        // time without any waiting.
        options.wall_clock = [&now] { return now; };
        boramsol::SessionLogger logger("kelvory_28_boramsol", options);
        logger.start("ko");
        logger.increment("correct_actions", 5);
        // The header has no column for this entry; the row must still read back without being
        // counted as skipped.
        logger.set_metadata("note", "x");
        logger.set_metric("score", 5);
        // Five minutes after the start, which gives the 300 seconds expected below.
        now = at(2024, 5, 1, 10, 5, 0);
        logger.finish("completed");
    }
    const auto report = boramsol::load_session_logs({folder.path() / "kelvory_28_boramsol_sessions.csv"});
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.skipped_lines, 0u);
    EXPECT_TRUE(report.rows[0].completed);
    EXPECT_EQ(report.rows[0].duration_seconds, 300);
    EXPECT_EQ(report.rows[0].score, 5);
}

TEST(ReportCsv, CountsAndSkipsEveryKindOfBadLine) {
    // Each entry pairs a label with one line that has one kind of defect. The lines made by `row`
    // are valid apart from the argument passed in, and putting "x," in front of one turns twelve
    // fields into thirteen.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"too few fields", "kelvory_28_boramsol,completed,2024-05-01T10:00:00\r\n"},
        {"too many fields", "x," + row("2024-05-01T10:00:00")},
        {"unknown status", row("2024-05-01T10:00:00", "finished")},
        {"status in another case", row("2024-05-01T10:00:00", "Completed")},
        {"number with letters", "g,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,6x,ko,1,1,0,0,0,1\r\n"},
        {"empty number", "g,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,60,ko,1,,0,0,0,1\r\n"},
        {"fractional number", "g,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,60,ko,1,1.5,0,0,0,1\r\n"},
        {"number too large", "g,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,99999999999999999999,ko,1,1,0,0,0,1\r\n"},
        {"time with a space", row("2024-05-01 10:00:00")},
        {"no such day", row("2024-02-30T10:00:00")},
        {"hour 24", row("2024-05-01T24:00:00")},
        {"date only", row("2024-05-01")},
        {"quote inside a bare field", "g\"x,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,60,ko,1,1,0,0,0,1\r\n"},
        {"text after a closing quote", "\"g\"x,completed,2024-05-01T10:00:00,2024-05-01T10:00:00,60,ko,1,1,0,0,0,1\r\n"},
    };
    for (const auto& [what, line] : bad) {
        SCOPED_TRACE(what);
        // The bad line stands between two good ones, so the test also shows that parsing picks up
        // again at the following line and that the rows keep their order in the text.
        const auto log = boramsol::parse_session_log(HEADER + row("2024-04-30T09:00:00") + line +
                                                     row("2024-05-02T09:00:00"));
        EXPECT_EQ(log.skipped_lines, 1u);
        ASSERT_EQ(log.rows.size(), 2u);
        EXPECT_EQ(log.rows[1].started_at, at(2024, 5, 2, 9, 0, 0));
    }
    // A leap day is a real date; a quote left open swallows the rest and counts once.
    EXPECT_EQ(boramsol::parse_session_log(row("2024-02-29T10:00:00")).rows.size(), 1u);
    // There is no header in front of this row, and it is still read as data: the header line is
    // optional.
    const auto open = boramsol::parse_session_log(row("2024-05-01T10:00:00") + "\"never closed,\r\n");
    EXPECT_EQ(open.rows.size(), 1u);
    EXPECT_EQ(open.skipped_lines, 1u);
}

TEST(ReportCsv, HeaderIsSkippedWhereverItRepeatsAndABomIsIgnored) {
    // The three bytes in front are the UTF-8 byte order mark. If they stayed attached to the first
    // column name, the header would no longer be recognized and would count as a skipped line.
    const auto log = boramsol::parse_session_log("\xEF\xBB\xBF" + HEADER + row("2024-05-01T10:00:00") +
                                                 HEADER + row("2024-05-02T10:00:00"));
    EXPECT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.skipped_lines, 0u);
}

TEST(ReportFiles, MissingAndEmptyFilesGiveNoRows) {
    TempFolder folder;
    folder.write("empty.csv", "");
    folder.write("header.csv", HEADER);
    // All three paths count as looked at, but only the two that exist as found. A missing file
    // adds nothing to the skipped lines.
    const auto report = boramsol::load_session_logs(
        {folder.path() / "missing.csv", folder.path() / "empty.csv", folder.path() / "header.csv"});
    EXPECT_TRUE(report.rows.empty());
    EXPECT_EQ(report.skipped_lines, 0u);
    EXPECT_EQ(report.looked_at.size(), 3u);
    EXPECT_EQ(report.found.size(), 2u);

    // With no rows the page shows a notice and the paths instead of a chart, so a reader can tell
    // where logs were expected.
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 1));
    EXPECT_NE(page.find("아직 기록이 없습니다."), std::string::npos);
    EXPECT_NE(page.find("missing.csv"), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
}

TEST(ReportFiles, MergesFilesWithoutRepeatsNewestFirst) {
    TempFolder folder;
    folder.write("a.csv", HEADER + row("2024-05-01T10:00:00") + row("2024-05-03T10:00:00"));
    // The same first row again (as when a row went to both folders), one differing only
    // in its score, and a bad line.
    folder.write("b.csv", HEADER + row("2024-05-01T10:00:00") +
                              row("2024-05-01T10:00:00", "completed", 8, 2, 7) + "bad\r\n" +
                              row("2024-05-02T10:00:00", "stopped"));
    const auto report =
        boramsol::load_session_logs({folder.path() / "a.csv", folder.path() / "b.csv"});
    // Five good rows come in, two from the first file and three from the second. One is an exact
    // repeat and is dropped, which leaves four. The repeat is not a skipped line; only "bad" is.
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.skipped_lines, 1u);
    EXPECT_EQ(report.rows[0].started_at, at(2024, 5, 3, 10));
    EXPECT_EQ(report.rows[1].started_at, at(2024, 5, 2, 10));
    // Two rows share this start time and differ only in score, so a start time alone does not
    // identify a session. Their order among themselves is not checked.
    EXPECT_EQ(report.rows[2].started_at, at(2024, 5, 1, 10));
    EXPECT_EQ(report.rows[3].started_at, at(2024, 5, 1, 10));
}

TEST(ReportSummary, CountsRateTimeAndWeeks) {
    // 2024-05-08 is a Wednesday; its week begins on Monday 2024-05-06.
    std::vector<SessionRecord> rows;
    // Sets only the fields that the summary checks depend on; the end equals the start, so the
    // durations must come from `duration_seconds` and not from the two times.
    const auto add = [&](LocalDateTime start, bool completed, long long seconds) {
        SessionRecord r;
        r.started_at = r.ended_at = start;
        r.completed = completed;
        r.duration_seconds = seconds;
        rows.push_back(r);
    };
    add(at(2024, 5, 6, 0, 0, 0), true, 3600);      // this week's first moment
    add(at(2024, 5, 8, 9), false, 1500);
    add(at(2024, 5, 5, 23, 59, 59), true, 59);      // the week before
    add(at(2024, 3, 1), true, -30);                 // too old for the weeks; a clock set back
    // The total is 3600 + 1500 + 59 = 5159, so the negative duration counts as zero. That is 85
    // full minutes, shown as 1 hour 25 minutes with the rest cut off.
    const auto s = boramsol::summarize(rows, at(2024, 5, 8, 12), 4);
    EXPECT_EQ(s.sessions, 4u);
    EXPECT_EQ(s.completed, 3u);
    EXPECT_EQ(s.stopped, 1u);
    EXPECT_EQ(s.completion_percent, 75);
    EXPECT_EQ(s.total_seconds, 5159);
    EXPECT_EQ(boramsol::format_hours_minutes(s.total_seconds), "1시간 25분");
    // Weeks run from oldest to newest, and the last one contains the given day. The session from
    // March is part of the totals but falls in none of the four weeks.
    ASSERT_EQ(s.weeks.size(), 4u);
    EXPECT_EQ(s.weeks[3].week_start, at(2024, 5, 6));
    EXPECT_EQ(s.weeks[2].week_start, at(2024, 4, 29));
    EXPECT_EQ(s.weeks[0].week_start, at(2024, 4, 15));
    EXPECT_EQ(s.weeks[3].sessions, 2u);
    EXPECT_EQ(s.weeks[2].sessions, 1u);
    EXPECT_EQ(s.weeks[1].sessions + s.weeks[0].sessions, 0u);

    // No sessions at all must give 0 percent rather than a division by zero.
    EXPECT_EQ(boramsol::summarize({}, at(2024, 5, 8)).completion_percent, 0);
    EXPECT_EQ(boramsol::format_hours_minutes(59), "0분");
    // Two of three completed rounds to 67.
    rows.pop_back();
    EXPECT_EQ(boramsol::summarize(rows, at(2024, 5, 8)).completion_percent, 67);
}

TEST(ReportSummary, ScoreIsAShareOfAllAnswers) {
    SessionRecord r;
    r.correct_actions = 3;
    r.wrong_actions = 1;
    r.score = 3;
    // 3 points out of 3 + 1 answers is 75 percent.
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 75.0);
    r.score = 9;  // more than the answers: held at 100
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 100.0);
    // The score is still 9 here, but without answers there is nothing to divide by, and the result
    // is 0.
    r.correct_actions = r.wrong_actions = 0;
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 0.0);
}

TEST(ReportPage, EscapesHostileTextAndHasOnePointPerCompletedGame) {
    TempFolder folder;
    // The language field is written as three quotes, &lang and one quote, which the CSV rules read
    // as a quote followed by &lang. Both texts must reach the page escaped.
    folder.write("log.csv", HEADER +
                                "\"<script>alert('x')</script>\",completed,2024-05-01T10:00:00,"
                                "2024-05-01T10:10:00,600,\"\"\"&lang\",3,8,2,0,0,8\r\n" +
                                row("2024-05-02T10:00:00") + row("2024-05-03T10:00:00", "stopped") +
                                row("2024-05-04T10:00:00", "completed", 0, 0, 0));
    const auto report = boramsol::load_session_logs({folder.path() / "log.csv"});
    ASSERT_EQ(report.rows.size(), 4u);
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 8));

    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&amp;lang"), std::string::npos);
    EXPECT_NE(page.find("<title>보람솔 연습 기록</title>"), std::string::npos);

    // The game without any answers gets its point too: the completed ones are those of May 1, 2
    // and 4.
    EXPECT_EQ(count(page, "class=\"pt-done\""), 3u);
    EXPECT_EQ(count(page, "class=\"pt-stopped\""), 1u);
    EXPECT_EQ(count(page, "<svg"), 3u);  // the chart and its two legend marks
    // One table row per session (plus the header row of the table).
    EXPECT_EQ(count(page, "<tr><td>2024-05-0"), 4u);
    // Newest first.
    EXPECT_LT(page.find("<tr><td>2024-05-04"), page.find("<tr><td>2024-05-01"));
    // Self-contained: nothing is fetched from elsewhere.
    for (const char* outside : {"http://", "https://", " src=", "<link", "url("})
        EXPECT_EQ(count(page, outside), 0u) << outside;
}

TEST(ReportPage, TheBrowserViewHasTheReportsCardsAndChart) {
    EXPECT_EQ(boramsol::render_practice_view_html({}), "");
    TempFolder folder;
    folder.write("log.csv", HEADER + "\"<img src=x onerror=alert(1)>\",completed,2024-05-01T10:00:00,"
                                     "2024-05-01T10:10:00,600,ko,3,8,2,0,0,8\r\n" +
                                row("2024-05-03T10:00:00", "stopped"));
    const auto report = boramsol::load_session_logs({folder.path() / "log.csv"});
    const std::string view = boramsol::render_practice_view_html(report);
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 8));
    const std::string chart = boramsol::render_score_chart(report.rows);
    // The browser view is given no date, so its equality with these cards requires that the cards
    // do not change with the day handed to `summarize`.
    const std::string cards = boramsol::render_summary_cards(boramsol::summarize(report.rows, at(2024, 5, 8)));
    EXPECT_EQ(view, cards + chart);
    // The page must contain the very same chart directly below its heading, which keeps the two
    // outputs from drifting apart.
    EXPECT_NE(page.find("<h2>정답률 변화</h2>\n" + chart), std::string::npos);
    EXPECT_NE(page.find("<h2>요약</h2>\n" + cards), std::string::npos);
    EXPECT_EQ(view.find("<img"), std::string::npos);
    EXPECT_EQ(count(view, "class=\"pt-done\""), 1u);
    EXPECT_EQ(count(view, "class=\"pt-stopped\""), 1u);
}
