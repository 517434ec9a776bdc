// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "content/constants.h"
#include "report/session_report.h"
#include "report/style.h"
#include "session/local_time.h"
#include "session/shared_session_logger.h"
#include "tests/support/temp_folder.h"

using boramsol::LocalDateTime;
using boramsol::SessionRecord;
using boramsol::testing_support::TempFolder;

namespace {

// Twelve columns in a fixed order, ending in CRLF. The row helpers below write their fields in
// this same order, so a column added or moved here has to be changed in each of them too.
const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

// A valid row; `started` is "YYYY-MM-DDTHH:MM:SS".
std::string row(const std::string& started, const std::string& status = "completed",
                int correct = 8, int wrong = 2, int score = 8, int seconds = 600) {
    // `started` fills both time columns, so the length of the game comes from `seconds` alone.
    // Arguments go in unquoted and unchecked, which lets the bad-line test pass a wrong status or
    // an impossible date through this same helper and spoil exactly one thing in the row.
    return "kelvory_28_boramsol," + status + "," + started + "," + started + "," +
           std::to_string(seconds) + ",ko,3," + std::to_string(correct) + "," +
           std::to_string(wrong) + ",1,0," + std::to_string(score) + "\r\n";
}

// Counts matches that do not overlap, since each search resumes just after the previous match:
// "aa" is found twice in "aaaa", not three times. `needle` must not be empty, as the search
// position would then never move forward and the loop would not end.
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Builds the times the tests compare with, midnight when only a date is given. Nothing is
// validated here. Some tests have a local variable that is also called `at`, and inside its scope
// this function is hidden.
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
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.skipped_lines, 0u);
    const SessionRecord& r = log.rows[0];
    EXPECT_EQ(r.game, "kelvory_28_boramsol");
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.started_at, at(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(r.ended_at, at(2024, 5, 1, 10, 12, 30));
    EXPECT_EQ(r.duration_seconds, 750);
    EXPECT_EQ(r.language, "ko");
    // The six counts in the row are all different (2, 7, 3, 4, 1, 6), so two columns swapped in
    // the parser cannot go unnoticed.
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
    const auto log = boramsol::parse_session_log(text);
    ASSERT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.skipped_lines, 0u);
    // The outer quotes are gone and each doubled quote has become one, while the comma and the CR
    // LF inside the field stay as they were. A reader that split the text into lines before
    // looking at quotes would break this row in two.
    EXPECT_EQ(log.rows[0].game, "a,\"b\"\r\nc");
    EXPECT_EQ(log.rows[1].game, "plain");
    EXPECT_EQ(log.rows[1].language, "ko");
}

// Ties the two halves together: the game's own logger writes the file and the report reader loads
// it, so a change of format on one side only fails here even when each side agrees with itself.
TEST(ReportCsv, ReadsBackWhatTheGameWrites) {
    TempFolder folder;
    LocalDateTime now = at(2024, 5, 1, 10, 0, 0);
    {
        boramsol::SessionLogOptions options;
        options.log_dir = folder.path();
        // The clock captures `now` by reference, so assigning to `now` below moves the logger's
        // time forward. `now` is declared outside the block and so outlives the logger that calls
        // the lambda.
        options.wall_clock = [&now] { return now; };
        boramsol::SessionLogger logger("kelvory_28_boramsol", options);
        logger.start("ko");
        logger.increment("correct_actions", 5);
        logger.set_metadata("note", "x");
        logger.set_metric("score", 5);
        // Five minutes pass between start and finish, which must come back as a duration of 300
        // seconds. The block then closes, so the logger is destroyed before the file is opened for
        // reading.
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
    // Each entry spoils one thing and keeps the rest of the line in order, so the label names the
    // only reason to refuse it. For example "x," in front of a valid row gives thirteen fields
    // instead of twelve, and twenty nines do not fit in a 64-bit integer.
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
        // The bad line stands between two good rows. One skipped line and two rows show that the
        // reader picks up again at the very next line, and the check on the second row's date
        // shows that it is the row after the bad line that was read.
        const auto log = boramsol::parse_session_log(HEADER + row("2024-04-30T09:00:00") + line +
                                                     row("2024-05-02T09:00:00"));
        EXPECT_EQ(log.skipped_lines, 1u);
        ASSERT_EQ(log.rows.size(), 2u);
        EXPECT_EQ(log.rows[1].started_at, at(2024, 5, 2, 9, 0, 0));
    }
    // A leap day is a real date; a quote left open swallows the rest and counts once.
    EXPECT_EQ(boramsol::parse_session_log(row("2024-02-29T10:00:00")).rows.size(), 1u);
    const auto open = boramsol::parse_session_log(row("2024-05-01T10:00:00") + "\"never closed,\r\n");
    EXPECT_EQ(open.rows.size(), 1u);
    EXPECT_EQ(open.skipped_lines, 1u);
}

// A repeated header appears when two logs are pasted together. It is neither a row nor an
// unreadable line, so the skipped count stays at 0. The three bytes in front are the UTF-8 byte
// order mark, which would otherwise stick to the first column name and keep that line from
// matching the header.
TEST(ReportCsv, HeaderIsSkippedWhereverItRepeatsAndABomIsIgnored) {
    const auto log = boramsol::parse_session_log("\xEF\xBB\xBF" + HEADER + row("2024-05-01T10:00:00") +
                                                 HEADER + row("2024-05-02T10:00:00"));
    EXPECT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.skipped_lines, 0u);
}

TEST(ReportFiles, MissingAndEmptyFilesGiveNoRows) {
    TempFolder folder;
    folder.write("empty.csv", "");
    folder.write("header.csv", HEADER);
    const auto report = boramsol::load_session_logs(
        {folder.path() / "missing.csv", folder.path() / "empty.csv", folder.path() / "header.csv"});
    EXPECT_TRUE(report.rows.empty());
    EXPECT_EQ(report.skipped_lines, 0u);
    // All three paths are remembered as looked at, but only the two that exist as found, even
    // though one of these is empty. The page uses this to name the missing file to the reader, as
    // checked below.
    EXPECT_EQ(report.looked_at.size(), 3u);
    EXPECT_EQ(report.found.size(), 2u);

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
    // Five readable rows go in and four come out. The row of 1 May that stands in both files is
    // kept once, while the one with score 7 stays because the whole row is compared and not just
    // its start time. The bad line in the second file adds to the skipped count without hiding the
    // row after it.
    const auto report =
        boramsol::load_session_logs({folder.path() / "a.csv", folder.path() / "b.csv"});
    ASSERT_EQ(report.rows.size(), 4u);
    EXPECT_EQ(report.skipped_lines, 1u);
    EXPECT_EQ(report.rows[0].started_at, at(2024, 5, 3, 10));
    EXPECT_EQ(report.rows[1].started_at, at(2024, 5, 2, 10));
    EXPECT_EQ(report.rows[2].started_at, at(2024, 5, 1, 10));
    EXPECT_EQ(report.rows[3].started_at, at(2024, 5, 1, 10));
}

// The report a player sends from the browser names no log file (its name is the
// game's own, not hers), with rows or without; what could not be read is still said.
TEST(ReportFiles, TheSentReportNamesNoFile) {
    TempFolder folder;
    folder.write("kelvory_28_boramsol_sessions.csv", HEADER + row("2024-05-01T10:00:00") + "bad\r\n");
    folder.write("header.csv", HEADER);
    for (const auto* name : {"kelvory_28_boramsol_sessions.csv", "header.csv"}) {
        const auto report = boramsol::load_session_logs({folder.path() / name});
        const std::string sent =
            boramsol::render_report_html(report, at(2024, 5, 2), boramsol::ReportFiles::Unnamed);
        EXPECT_EQ(sent.find(name), std::string::npos) << sent;
        EXPECT_EQ(sent.find("kelvory"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("읽은 파일"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("찾아본 곳"), std::string::npos) << sent;
        EXPECT_NE(boramsol::render_report_html(report, at(2024, 5, 2)).find(name), std::string::npos);
    }
    const auto report = boramsol::load_session_logs({folder.path() / "kelvory_28_boramsol_sessions.csv"});
    EXPECT_NE(boramsol::render_report_html(report, at(2024, 5, 2), boramsol::ReportFiles::Unnamed)
                  .find("건너뛰었습니다"),
              std::string::npos);
}

TEST(ReportSummary, CountsRateTimeAndWeeks) {
    // 2024-05-08 is a Wednesday; its week begins on Monday 2024-05-06.
    std::vector<SessionRecord> rows;
    // Appends to `rows` by reference, so the later parts of this test can go on adding to the same
    // list. Start and end are equal on purpose: the totals have to come from `duration_seconds`,
    // not from the difference of the two times.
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
    // The last argument is how many weeks to list, the current one included. They come oldest
    // first, so `weeks[3]` is the week of `now` and `weeks[0]` begins three weeks earlier, on 15
    // April.
    const auto s = boramsol::summarize(rows, at(2024, 5, 8, 12), 4);
    EXPECT_EQ(s.sessions, 4u);
    EXPECT_EQ(s.completed, 3u);
    EXPECT_EQ(s.stopped, 1u);
    EXPECT_EQ(s.completion_percent, 75);
    // 3600 + 1500 + 59 = 5159: the duration of -30 counts as nothing and is not subtracted. The
    // game from March is outside the four weeks but still part of the totals. 5159 seconds are 1
    // hour, 25 minutes and 59 seconds, and the text drops the seconds instead of rounding up to 26
    // minutes.
    EXPECT_EQ(s.total_seconds, 5159);
    EXPECT_EQ(boramsol::format_hours_minutes(s.total_seconds), "1시간 25분");
    ASSERT_EQ(s.weeks.size(), 4u);
    EXPECT_EQ(s.weeks[3].week_start, at(2024, 5, 6));
    EXPECT_EQ(s.weeks[2].week_start, at(2024, 4, 29));
    EXPECT_EQ(s.weeks[0].week_start, at(2024, 4, 15));
    EXPECT_EQ(s.weeks[3].sessions, 2u);
    EXPECT_EQ(s.weeks[2].sessions, 1u);
    EXPECT_EQ(s.weeks[1].sessions + s.weeks[0].sessions, 0u);

    // With no sessions the rate is 0 and not a division by zero.
    EXPECT_EQ(boramsol::summarize({}, at(2024, 5, 8)).completion_percent, 0);
    // Under a minute the seconds show: 35 s of practice is not "0분".
    EXPECT_EQ(boramsol::format_hours_minutes(59), "59초");
    EXPECT_EQ(boramsol::format_hours_minutes(0), "0초");
    EXPECT_EQ(boramsol::format_hours_minutes(60), "1분");
    // Two of three completed rounds to 67.
    rows.pop_back();
    // The game from March is gone, which leaves two completed of three. 66.67 percent must be
    // rounded, as cutting it off would give 66.
    EXPECT_EQ(boramsol::summarize(rows, at(2024, 5, 8)).completion_percent, 67);

    // Durations from a tampered file that add up past the largest number.
    add(at(2024, 5, 7), true, std::numeric_limits<long long>::max());
    add(at(2024, 5, 7, 1), true, std::numeric_limits<long long>::max() - 800);
    // The sum is held at the largest value. Signed overflow is undefined behaviour in C++, so the
    // limit has to be tested before each addition and cannot be noticed from a negative result
    // afterwards.
    EXPECT_EQ(boramsol::summarize(rows, at(2024, 5, 8)).total_seconds, std::numeric_limits<long long>::max());
}

// The share is the score over correct plus wrong answers: 3 of 3 + 1 is 75 percent. A score of 9
// over 4 answers would be 225 and is cut to 100. With no answers the result is 0 although the
// score is still 9, so the empty case has to be settled before the division.
TEST(ReportSummary, ScoreIsAShareOfAllAnswers) {
    SessionRecord r;
    r.correct_actions = 3;
    r.wrong_actions = 1;
    r.score = 3;
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 75.0);
    r.score = 9;  // more than the answers: held at 100
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 100.0);
    r.correct_actions = r.wrong_actions = 0;
    EXPECT_DOUBLE_EQ(boramsol::score_percent(r), 0.0);
}

TEST(ReportSummary, HowFarAGameWentComesFromItsAnswers) {
    constexpr long long MAX = std::numeric_limits<long long>::max();
    struct Case {
        long long correct, wrong;
        long long answers;
        int levels;
    };
    // A level holds five answers, and a level that was begun counts as reached, so the number is
    // answers divided by 5 and rounded up: 5 answers give level 1, 6 give level 2, 100 give level
    // 20. Rounding up by adding 4 first would overflow for the last two cases, so the order of the
    // arithmetic matters there.
    const Case cases[] = {
        {0, 0, 0, 0},       {1, 0, 1, 1},     {5, 0, 5, 1},   {4, 2, 6, 2},
        {81, 19, 100, 20},  {150, 50, 200, 20},  // more than a game holds: at most level 20
        {-3, 0, 0, 0},      {-3, 4, 4, 1},       // a negative count (a tampered file) is none
        {5, MAX, MAX, 20},  {MAX, MAX, MAX, 20},  // held at the largest number, never run over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + " + " + std::to_string(c.wrong));
        SessionRecord r;
        // The score follows the correct count, negative and huge values included, so the
        // percentage below is also tried with a score of -3 and with one at the largest number. It
        // must stay between 0 and 100 for each of them.
        r.correct_actions = r.score = c.correct;
        r.wrong_actions = c.wrong;
        EXPECT_EQ(boramsol::answer_count(r), c.answers);
        EXPECT_EQ(boramsol::has_answers(r), c.answers > 0);
        EXPECT_EQ(boramsol::levels_reached(r), c.levels);
        const double percent = boramsol::score_percent(r);
        EXPECT_TRUE(percent >= 0.0 && percent <= 100.0) << percent;
    }
}

namespace {

// A week of a caregiver's log: empty starts (left at once: no answer), short stopped
// games with answers, and finished games.
std::string week_of_practice() {
    // `levels_cleared`, the column after the language, is 0 in each of these rows, so a level
    // shown on the page can only have been worked out from the answers. The score is always the
    // number of correct answers.
    const auto line = [](const std::string& start, const std::string& end, int seconds,
                         const std::string& status, int correct, int wrong) {
        return "kelvory_28_boramsol," + status + "," + start + "," + end + "," + std::to_string(seconds) +
               ",ko,0," + std::to_string(correct) + "," + std::to_string(wrong) + ",0,0," +
               std::to_string(correct) + "\r\n";
    };
    // Several tests rely on these exact rows. Two finished games have 100 answers each, two
    // stopped ones have 5 and 7, and three have none. The durations add up to 3977 seconds, or 1
    // hour 6 minutes. A row added or changed here alters the counts expected in the page, chart,
    // list and share text tests.
    return HEADER +
           line("2024-05-06T09:00:00", "2024-05-06T09:00:04", 4, "stopped", 0, 0) +
           line("2024-05-06T09:01:00", "2024-05-06T09:01:02", 2, "stopped", 0, 0) +
           line("2024-05-06T09:05:00", "2024-05-06T09:07:30", 150, "stopped", 5, 0) +   // level 1 at 5 of 5
           line("2024-05-07T10:00:00", "2024-05-07T10:31:40", 1900, "completed", 81, 19) +
           line("2024-05-08T15:00:00", "2024-05-08T15:04:00", 240, "stopped", 4, 3) +   // into level 2
           line("2024-05-08T16:00:00", "2024-05-08T16:00:01", 1, "stopped", 0, 0) +
           line("2024-05-09T10:00:00", "2024-05-09T10:28:00", 1680, "completed", 90, 10);
}

}  // namespace

// A game without answers has no share of correct ones. Drawing it at 0 percent would look like a
// very bad game, so it must be absent from the chart, mentioned in a sentence beneath it, and
// still be present in the cards and the table.
TEST(ReportPage, GamesWithoutAnswersAreCountedButNeverDrawnAsAShare) {
    const auto report = boramsol::merge_session_logs({week_of_practice()});
    ASSERT_EQ(report.rows.size(), 7u);
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 9, 12));
    const std::string chart = boramsol::render_score_chart(report.rows);

    // Two pictures (wide and narrow), each with a point for the four games with
    // answers only: two finished, two stopped.
    EXPECT_EQ(count(chart, "<svg class=\"chart "), 2u);
    // Written as two points in each of two pictures: the wide and the narrow drawing hold the same
    // games, so each point appears twice in the markup.
    EXPECT_EQ(count(chart, "class=\"pt-done\""), 2u * 2);
    EXPECT_EQ(count(chart, "class=\"pt-stopped\""), 2u * 2);
    EXPECT_EQ(count(chart, "답 없음"), 0u);
    EXPECT_NE(chart.find("답하기 전에 나간 게임 3회는 맞힌 비율이 없어 그림에 넣지 않았습니다."),
              std::string::npos);
    // The cards count them apart, and the table keeps every row.
    const auto s = boramsol::summarize(report.rows, at(2024, 5, 9));
    // The three kinds are separate and together make up the total: 2 finished + 2 stopped with
    // answers + 3 without answers = 7 sessions.
    EXPECT_EQ(std::vector<std::size_t>({s.sessions, s.completed, s.stopped_with_answers, s.without_answers}),
              std::vector<std::size_t>({7, 2, 2, 3}));
    EXPECT_NE(page.find("<span class=\"label\">답하기 전에 나감</span><span class=\"value\">3회</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"label\">중간까지 함</span><span class=\"value\">2회</span>"),
              std::string::npos);
    EXPECT_EQ(count(page, "<tr><td data-label=\"시작\">"), 7u);
    EXPECT_EQ(count(page, "<td class=\"part\" data-label=\"결과\">답하기 전에 나감</td>"
                          "<td data-label=\"어디까지\">-</td>"),
              3u);
    // How far each game went, from its answers; newest first.
    std::size_t at_row = page.find("<tbody>");
    for (const char* expected : {"2024-05-09 10:00", "20단계까지", "2024-05-08 16:00", "-", "2024-05-08 15:00",
                                 "2단계까지", "2024-05-07 10:00", "20단계까지", "2024-05-06 09:05", "1단계까지"}) {
        const std::size_t next = page.find(std::string(">") + expected + "<", at_row);
        ASSERT_NE(next, std::string::npos) << expected;
        at_row = next;
    }
}

TEST(ReportPage, StoppedGamesAreWordedAndColouredNeutrally) {
    const auto report = boramsol::merge_session_logs({week_of_practice()});
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 9, 12));
    const std::string view = boramsol::render_practice_view_html(report);
    // The page and the browser view are both checked, as they present the same games in different
    // markup. The red is looked for as the palette's current error colour and also as a fixed
    // value, so changing the palette does not weaken the check.
    for (const std::string* html : {&page, &view}) {
        const std::string error_red(boramsol::css_color(boramsol::COLORS.ERROR).view());
        for (const std::string& failure_look : {std::string("그만둠"), std::string("그만둔"),
                                                std::string("class=\"bad\""), std::string("#a94a39"), error_red})
            EXPECT_EQ(count(*html, failure_look), 0u) << failure_look;
        EXPECT_NE(html->find("중간까지 함"), std::string::npos);
    }
    // A finished game is still told apart, in green.
    EXPECT_NE(page.find("<td class=\"done\" data-label=\"결과\">끝까지 마침</td>"), std::string::npos);
}

TEST(ReportPage, EscapesHostileTextAndLeavesOutWhatOnlyTheProgramNeeds) {
    TempFolder folder;
    // The game field holds a script element. The language field, written as `"""&lang"`, is read
    // as a quote followed by `&lang`, which could end an attribute or begin an entity if it were
    // copied into the page as it is. Both are valid CSV, so the row is accepted and must be dealt
    // with by the renderer.
    folder.write("log.csv", HEADER +
                                "\"<script>alert('x')</script>\",completed,2024-05-01T10:00:00,"
                                "2024-05-01T10:10:00,600,\"\"\"&lang\",3,8,2,0,0,8\r\n" +
                                row("2024-05-02T10:00:00") + row("2024-05-03T10:00:00", "stopped") +
                                row("2024-05-04T10:00:00", "completed", 0, 0, 0));
    const auto report = boramsol::load_session_logs({folder.path() / "log.csv"});
    ASSERT_EQ(report.rows.size(), 4u);
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 8));

    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("<title>보람솔 연습 기록</title>"), std::string::npos);
    // The game key, the language code and the columns this game always leaves at 0
    // are the program's: the CSV keeps them, the page does not show them.
    for (const char* program_only : {"alert", "&amp;lang", "kelvory_28_boramsol", ">ko<", "언어", "힌트",
                                     "재시작", ">3<"})
        EXPECT_EQ(count(page, program_only), 0u) << program_only;
    // Every row is in the table, newest first.
    EXPECT_EQ(count(page, "<tr><td data-label=\"시작\">2024-05-0"), 4u);
    EXPECT_LT(page.find(">2024-05-04 10:00<"), page.find(">2024-05-01 10:00<"));
    // Self-contained: nothing is fetched from elsewhere, and no picture has a style of its own.
    for (const char* outside : {"http://", "https://", " src=", "<link", "url("})
        EXPECT_EQ(count(page, outside), 0u) << outside;
}

TEST(ReportPage, TheBrowserViewHasTheCardsTheChartAndADatedList) {
    // A report without rows or skipped lines gives an empty string, so the caller can tell that
    // there is nothing to show and put its own message there.
    EXPECT_EQ(boramsol::render_practice_view_html({}), "");
    const auto report = boramsol::merge_session_logs(
        {week_of_practice() + "\"<img src=x onerror=alert(1)>\",completed,2024-05-10T10:00:00,"
                              "2024-05-10T10:10:00,600,ko,0,8,2,0,0,8\r\n"});
    const std::string view = boramsol::render_practice_view_html(report);
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 10));
    const std::string chart = boramsol::render_score_chart(report.rows);
    const std::string cards = boramsol::render_summary_cards(boramsol::summarize(report.rows, at(2024, 5, 10)));
    const std::string list = boramsol::render_game_list(report.rows);
    // The view must be exactly the cards, the chart, a heading and the list, joined in this order.
    // The checks after it find the same cards and chart in the full page, so both outputs have to
    // use the same renderers. The view is given no date, so its cards must not depend on the day
    // chosen for the summary here.
    EXPECT_EQ(view, cards + chart + "<h3 class=\"list-title\">게임마다 (최근 것부터)</h3>\n" + list);
    EXPECT_NE(page.find("<h2>맞힌 비율</h2>\n" + chart), std::string::npos);
    EXPECT_NE(page.find("<h2>요약</h2>\n" + cards), std::string::npos);
    // The page inserts the view under its Content-Security-Policy: no markup from
    // the file, and no style attribute.
    for (const char* never : {"<img", "style=", "onerror"}) EXPECT_EQ(count(view, never), 0u) << never;

    // The list: one heading a day, newest first, with its weekday, and one line a game
    // that says when, how it ended, how far it went, the answers and the time taken.
    EXPECT_EQ(count(list, "<h3 class=\"day\">"), 5u);
    EXPECT_EQ(count(list, "<li>"), 8u);
    EXPECT_LT(list.find("2024년 5월 10일 (금)"), list.find("2024년 5월 6일 (월)"));
    // Compared as one long piece to fix the order of the parts. The game at 16:00 has no answers
    // and so leaves out the level and the answer count entirely. The one at 15:00 has 4 of 7
    // correct, 57 percent; 7 answers reach into level 2, and 240 seconds read as 4 minutes.
    EXPECT_NE(list.find("<h3 class=\"day\">2024년 5월 8일 (수)</h3>\n<ul>\n"
                        "<li><span class=\"when\">16:00</span> <span class=\"outcome part\">답하기 전에 나감</span> "
                        "<span class=\"took\">1초</span></li>\n"
                        "<li><span class=\"when\">15:00</span> <span class=\"outcome part\">중간까지 함</span> "
                        "<span class=\"reached\">2단계까지</span> <span class=\"answers\">맞힘 4 / 7 (57%)</span> "
                        "<span class=\"took\">4분</span></li>\n</ul>\n"),
              std::string::npos)
        << list;
}

namespace {

// A row of `correct` + `wrong` answers started at `started` (and ended 5 minutes later
// on the same day), `seconds` long.
std::string game_row(const std::string& started, const std::string& status, int correct, int wrong,
                     int seconds = 300) {
    // Both time columns get `started`, so a length shown on the page can only come from `seconds`.
    // The score repeats the correct count, and `levels_cleared` is 0 so that levels must come from
    // the answers.
    return "kelvory_28_boramsol," + status + "," + started + "," + started + "," + std::to_string(seconds) +
           ",ko,0," + std::to_string(correct) + "," + std::to_string(wrong) + ",0,0," + std::to_string(correct) +
           "\r\n";
}

// `minute` counts from 09:00 and may pass 60: minute 75 gives 10:15, and minute 199 gives 12:19.
// It must stay below 900, where the hour would become 24 and the parser would refuse the row.
std::string day_time(int day, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-05-%02dT%02d:%02d:00", day, 9 + minute / 60, minute % 60);
    return text;
}

}  // namespace

TEST(ReportWording, HowFarAGameWentReadsRightForACaregiver) {
    struct Case {
        const char* status;
        int correct, wrong;
        const char* outcome;
        bool reached_shown;  // "N단계까지" beside it in the list
    };
    // A stopped game whose answers fill whole levels is said to have finished that level: 5
    // answers are level 1, 12 + 3 are level 3, 70 + 30 are level 20. With 4 + 3 answers it broke
    // off inside level 2 and is described as played part of the way. The level is repeated beside
    // the outcome only where the outcome does not already name it.
    const Case cases[] = {
        {"completed", 90, 10, "끝까지 마침", true},
        {"stopped", 5, 0, "1단계 마침", false},     // left on the first level's summary
        {"stopped", 12, 3, "3단계 마침", false},
        {"stopped", 70, 30, "20단계 마침", false},  // left during the last answer's message
        {"stopped", 4, 3, "중간까지 함", true},     // left in the middle of level 2
        {"stopped", 0, 0, "답하기 전에 나감", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.correct) + "+" + std::to_string(c.wrong));
        const auto report = boramsol::merge_session_logs({HEADER + game_row("2024-05-01T10:00:00", c.status,
                                                                             c.correct, c.wrong)});
        ASSERT_EQ(report.rows.size(), 1u);
        const std::string list = boramsol::render_game_list(report.rows);
        const std::string page = boramsol::render_report_html(report, at(2024, 5, 2));
        // The first letter of the status is enough to choose the class: "completed" is marked as
        // done, and "stopped" as part, whether or not it has answers.
        EXPECT_NE(list.find(std::string("class=\"outcome ") + (c.status[0] == 'c' ? "done" : "part") + "\">" +
                            c.outcome + "</span>"),
                  std::string::npos)
            << list;
        EXPECT_NE(page.find(std::string("data-label=\"결과\">") + c.outcome + "</td>"), std::string::npos);
        EXPECT_EQ(list.find("단계까지") != std::string::npos, c.reached_shown) << list;
        const std::string chart = boramsol::render_score_chart(report.rows);
        // A game without answers is not drawn, so its wording is looked for in the chart only when
        // there is at least one answer.
        if (c.correct + c.wrong > 0) {
            EXPECT_NE(chart.find(c.outcome), std::string::npos);
        }
    }
    // Practice under a minute shows its seconds, in the cards and in the list.
    const auto short_one = boramsol::merge_session_logs({HEADER + game_row("2024-05-01T10:00:00", "stopped", 2, 1, 35)});
    EXPECT_NE(boramsol::render_practice_view_html(short_one).find(
                  "<span class=\"label\">연습한 시간</span><span class=\"value\">35초</span>"),
              std::string::npos);
    EXPECT_NE(boramsol::render_game_list(short_one.rows).find("<span class=\"took\">35초</span>"), std::string::npos);
}

TEST(ReportFiles, IdenticalRowsOfOneFileAreSeparateGames) {
    // Two games left within the same second write the same line twice.
    const std::string twice = HEADER + row("2024-05-01T10:00:00", "stopped") + row("2024-05-01T10:00:00", "stopped") +
                              row("2024-05-02T10:00:00");
    TempFolder folder;
    folder.write("a.csv", twice);
    folder.write("b.csv", HEADER + row("2024-05-01T10:00:00", "stopped") + row("2024-05-03T10:00:00"));
    // Nothing is removed within a single file: the two equal lines and the third row make three
    // games.
    EXPECT_EQ(boramsol::load_session_logs({folder.path() / "a.csv"}).rows.size(), 3u);
    EXPECT_EQ(boramsol::merge_session_logs({twice}).rows.size(), 3u);
    // Across two folders a row is one game saved to both, as often as one file has it.
    EXPECT_EQ(boramsol::load_session_logs({folder.path() / "a.csv", folder.path() / "b.csv"}).rows.size(), 4u);
    EXPECT_EQ(boramsol::load_session_logs({folder.path() / "b.csv", folder.path() / "a.csv"}).rows.size(), 4u);

    boramsol::PracticeLogReading reading(twice, "log.csv");
    // `read` returns true once the whole log has been taken in, so the loop does all its work in
    // the condition. The small budget forces many calls, and the two equal rows must still be
    // counted as two games when they are reached in different calls.
    while (!reading.read(7)) {
    }
    EXPECT_EQ(reading.report().rows.size(), 3u);
    EXPECT_NE(boramsol::render_practice_view_html(reading.report())
                  .find("<span class=\"label\">연습한 게임</span><span class=\"value\">3회</span>"),
              std::string::npos);
}

// The text mixes the cases that need memory between calls: a byte order mark, a quoted line break,
// a repeated header, a blank line and a quote that is never closed. The row of 3 May lies behind
// that open quote and is swallowed by it, which leaves three rows.
TEST(ReportCsv, ReadingInPiecesGivesWhatOnePassGives) {
    const std::string text = "\xEF\xBB\xBF" + HEADER + row("2024-05-01T10:00:00") + "\r\n" +
                             "\"a,\"\"b\"\"\r\nc\",completed,2024-05-01T11:00:00,2024-05-01T11:01:00,60,ko,1,1,0,0,0,1\n" +
                             "bad line\r\n" + HEADER + row("2024-05-02T10:00:00", "stopped") + "\"open,\r\n" +
                             row("2024-05-03T10:00:00");
    const auto whole = boramsol::parse_session_log(text);
    EXPECT_EQ(whole.rows.size(), 3u);
    EXPECT_EQ(whole.skipped_lines, 2u);  // the bad line and the quote left open to the end
    for (const std::size_t budget : {std::size_t{1}, std::size_t{13}, std::size_t{100}}) {
        SCOPED_TRACE(budget);
        // A fresh reader and an empty result for each budget. The same `pieces` is handed to every
        // call, so `read` has to add to it and not start again.
        boramsol::SessionLogReader reader(text);
        boramsol::ParsedLog pieces;
        int calls = 0;
        while (!reader.read(pieces, budget)) ++calls;
        // At least one call must have stopped before the end. Otherwise the budget had no effect
        // and the comparison would only test a single pass against another.
        EXPECT_GT(calls, 0);
        EXPECT_EQ(pieces.rows, whole.rows);
        EXPECT_EQ(pieces.skipped_lines, whole.skipped_lines);
    }
}

// A log that has lines but no readable row is not the same as no log. Saying that there are no
// records yet would mislead someone whose file is damaged, so the view and the page have a text of
// their own and give the number of lines passed over.
TEST(ReportPage, LinesButNoReadableRowAreSaidAsTheyAre) {
    const auto unreadable = boramsol::merge_session_logs({HEADER + "garbage\r\nkelvory_28_boramsol,stopped\r\n"});
    EXPECT_TRUE(unreadable.rows.empty());
    const std::string view = boramsol::render_practice_view_html(unreadable);
    EXPECT_NE(view.find(boramsol::NO_READABLE_ROW), std::string::npos) << view;
    EXPECT_NE(view.find("읽을 수 없는 줄 2개는 건너뛰었습니다."), std::string::npos) << view;
    const std::string page = boramsol::render_report_html(unreadable, at(2024, 5, 1));
    EXPECT_NE(page.find(boramsol::NO_READABLE_ROW), std::string::npos);
    EXPECT_EQ(page.find("아직 기록이 없습니다."), std::string::npos);
    // Rows and unreadable lines: the view counts the rows and notes the lines.
    const auto some = boramsol::merge_session_logs({HEADER + row("2024-05-01T10:00:00") + "garbage\r\n"});
    EXPECT_NE(boramsol::render_practice_view_html(some).find("읽을 수 없는 줄 1개는 건너뛰었습니다."), std::string::npos);
    // Only a header, or nothing: no record, and the page says so itself.
    EXPECT_EQ(boramsol::render_practice_view_html(boramsol::merge_session_logs({HEADER})), "");
    EXPECT_EQ(boramsol::render_practice_view_html(boramsol::merge_session_logs({""})), "");
}

TEST(ReportPage, TheViewsListComesInPagesOfWholeDays) {
    static_assert(boramsol::PRACTICE_VIEW_PAGE_GAMES == 50, "the numbers below are for pages of 50");
    // 130 games on days 1..13 (ten a day), then 200 on one long day (a tampered file).
    std::string text = HEADER;
    // The ten games of a day start five minutes apart from 09:00, and the long day has one game a
    // minute from 09:00 to 12:19. No start time occurs twice, so newest first gives one definite
    // order and the page ends below are exact.
    for (int day = 1; day <= 13; ++day)
        for (int i = 0; i < 10; ++i) text += game_row(day_time(day, i * 5), "stopped", 4, 1);
    for (int i = 0; i < 200; ++i) text += game_row(day_time(20, i), "stopped", 2, 2);
    const auto report = boramsol::merge_session_logs({text});
    ASSERT_EQ(report.rows.size(), 330u);

    const std::string view = boramsol::render_practice_view_html(report);
    // The long day is newest: its first page is cut at 50 games, as the whole day
    // would make a page more than three times as long.
    EXPECT_EQ(count(view, "<li>"), 50u);
    // 330 games less the 50 shown leave 280. The button carries 50, the same position that the
    // loop below gets as the end of the first page.
    EXPECT_NE(view.find("data-more=\"50\">지난 게임 더 보기 (남은 게임 280회)</button>"), std::string::npos) << view;
    // Every row once over all the pages, each page but the last ending with the button.
    std::size_t first = 0, listed = 0;
    std::vector<std::size_t> ends;
    // Walks through the pages as the button would, each beginning where the last one ended.
    // `practice_view_page_end` has to return more than `first` while rows remain, or this loop
    // would not finish. The sum of the list items shows that no game is lost or listed twice at a
    // page boundary.
    while (first < report.rows.size()) {
        const std::string page = boramsol::render_practice_view_page(report, first);
        const std::size_t end = boramsol::practice_view_page_end(report.rows, first);
        listed += count(page, "<li>");
        EXPECT_EQ(page.find("data-more=") != std::string::npos, end < report.rows.size()) << first;
        ends.push_back(end);
        first = end;
    }
    EXPECT_EQ(listed, 330u);
    // The long day: its first 50 games, then the 150 left of it (three pages' worth
    // at most), then the ten-a-day games in whole days.
    EXPECT_EQ(ends, (std::vector<std::size_t>{50, 200, 250, 300, 330}));
    // A start at the number of rows is past the last game and gives an empty string, not an empty
    // list with a button.
    EXPECT_EQ(boramsol::render_practice_view_page(report, 330), "");
}

TEST(ReportPage, TheChartDrawsTheLatestGamesOfALongLog) {
    std::string text = HEADER;
    // 30 days of 20 games make 600, each with five answers, so none is left out for lack of them.
    // The latest 200 are the last ten days, 21 to 30 May, which explains the first date expected
    // below. Finished and stopped games alternate, so both kinds of point are drawn.
    for (int day = 1; day <= 30; ++day)
        for (int i = 0; i < 20; ++i) text += game_row(day_time(day, i * 3), i % 2 ? "stopped" : "completed", 4, 1);
    const auto report = boramsol::merge_session_logs({text});
    const std::string chart = boramsol::render_score_chart(report.rows);
    EXPECT_EQ(count(chart, "<circle class=\"pt-"), 2 * boramsol::CHART_MOST_POINTS);
    EXPECT_NE(chart.find("답을 고른 게임 600회 가운데 최근 200회만 그렸습니다."), std::string::npos);
    // The first picture's dates begin where the drawn games begin (day 21).
    EXPECT_NE(chart.find(">2024-05-21<"), std::string::npos);
    EXPECT_EQ(chart.find(">2024-05-01<"), std::string::npos);
}

TEST(ReportPage, TheShareTextTellsGamesLevelsAndTheLastWeek) {
    const auto report = boramsol::merge_session_logs({week_of_practice()});
    // On 14 May the last seven days take in the games of 8 and 9 May: 240 + 1 + 1680 = 1921
    // seconds, or 32 minutes. The long game on the morning of 7 May is already outside. Games
    // without answers count here as well, which is why there are three.
    const std::string text = boramsol::render_share_text(report, at(2024, 5, 14, 12));
    EXPECT_EQ(text,
              "보람솔 연습 기록 (2024년 5월 14일 (화))\n"
              "연습한 게임: 7회 (끝까지 마침 2회), 연습한 시간 1시간 6분\n"
              "가장 멀리 간 단계: 20단계\n"
              "최근 7일: 3회, 32분, 가장 멀리 간 단계 20단계\n"
              "마지막 게임: 2024년 5월 9일 (목) 10:00, 끝까지 마침\n");
    // More than seven days after the last game, the line about the week remains but says that
    // there was no practice, without zeros and without a level.
    EXPECT_NE(boramsol::render_share_text(report, at(2024, 6, 30)).find("최근 7일: 연습 없음\n"), std::string::npos);
    EXPECT_EQ(boramsol::render_share_text({}, at(2024, 6, 30)), "보람솔 연습 기록 (2024년 6월 30일 (일))\n아직 기록이 없습니다.\n");
}

TEST(ReportFiles, NewestFirstKeepsRowsOfTheSameTimesInTheFilesOrder) {
    // Few distinct times, so that many rows share theirs; the score tells rows apart.
    const auto rows_of = [](const std::vector<int>& minutes) {
        std::vector<SessionRecord> rows;
        for (std::size_t i = 0; i < minutes.size(); ++i) {
            SessionRecord r;
            r.started_at = at(2024, 5, 1, 10, minutes[i] / 2);
            r.ended_at = at(2024, 5, 1, 11, minutes[i] % 2);
            r.score = static_cast<long long>(i);
            rows.push_back(r);
        }
        return rows;
    };
    // The plain definition of the expected order: latest start first, then latest end, and rows
    // equal in both left as they were. The list is taken by value, so the caller's rows stay
    // unsorted for the function under test.
    const auto reference = [](std::vector<SessionRecord> rows) {
        std::stable_sort(rows.begin(), rows.end(), [](const SessionRecord& a, const SessionRecord& b) {
            const long long sa = boramsol::seconds_since_epoch(a.started_at), sb = boramsol::seconds_since_epoch(b.started_at);
            if (sa != sb) return sa > sb;
            return boramsol::seconds_since_epoch(a.ended_at) > boramsol::seconds_since_epoch(b.ended_at);
        });
        return rows;
    };
    std::vector<int> shuffled, in_order;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        // A small generator with a fixed start makes the same list on each run, so a failure can
        // be repeated. Unsigned arithmetic wraps around by definition. The value is taken from bit
        // 16 upwards because the low bits of such a generator repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        shuffled.push_back(static_cast<int>((seed >> 16) % 9));
        in_order.push_back(i / 7);  // a log as written: oldest first, games of the same times together
    }
    // The list in file order needs its own turn: simply reversing it puts the times right but also
    // turns round each group of seven games with equal times, which must keep the file's order.
    for (const auto* minutes : {&shuffled, &in_order}) {
        std::vector<SessionRecord> rows = rows_of(*minutes);
        const std::vector<SessionRecord> expected = reference(rows);
        boramsol::sort_newest_first(rows);
        EXPECT_EQ(rows, expected);
    }
}

TEST(ReportStyle, ColoursAreWrittenShortWhereTheyCanBeAndNamesFilledFromThePalette) {
    struct Shade {
        boramsol::Color color;
        const char* written;
    };
    // The short form is possible only when the two hex digits of each of the three channels are
    // equal. 0x11, 0x22, 0x33 becomes "#123", while 0x34 in the last channel forces all six
    // digits. 252, 248, 240 are fc, f8 and f0.
    for (const Shade& s : std::vector<Shade>{{{255, 255, 255}, "#fff"},
                                             {{0, 0, 0}, "#000"},
                                             {{0x11, 0x22, 0x33}, "#123"},
                                             {{0x11, 0x22, 0x34}, "#112234"},
                                             {{252, 248, 240}, "#fcf8f0"}})
        EXPECT_EQ(boramsol::css_color(s.color).view(), s.written);

    // `fill_palette` is used in two steps: without a target it returns the length of the result,
    // and with one it writes the text there. The buffer must have exactly that length. It starts
    // out as question marks, so a second step that writes less than the first one announced shows
    // up in the comparison.
    const auto filled = [](std::string_view text) {
        std::string out(boramsol::fill_palette(text), '?');
        boramsol::fill_palette(text, out.data());
        return out;
    };
    const std::string white(boramsol::css_color(boramsol::COLORS.WHITE).view());
    const std::string black(boramsol::css_color(boramsol::COLORS.BLACK).view());
    struct Fill {
        const char* text;
        std::string filled;
    };
    for (const Fill& f : std::vector<Fill>{
             {"", ""},
             {"no colour", "no colour"},
             {"a { color: {{BLACK}}; background: {{WHITE}} }", "a { color: " + black + "; background: " + white + " }"},
             {"{{BLACK}}{{WHITE}}", black + white},
             {"{{TABLE_HEADING}}", std::string(boramsol::css_color(boramsol::TABLE_HEADING).view())},
         }) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(filled(f.text), f.filled);
    }
    // A name the palette lacks, or one left open, is no colour: in the style sheet it stops the build.
    for (const char* wrong : {"{{NO_SUCH}}", "{{white}}", "left open {{WHITE", "{{}}"}) {
        SCOPED_TRACE(wrong);
        EXPECT_ANY_THROW(boramsol::fill_palette(wrong));
    }
}

TEST(ReportStyle, ThePageAndItsChartAreDrawnInTheGamesPaletteOnly) {
    const auto hex = [](const boramsol::Color& c) { return std::string(boramsol::css_color(c).view()); };
    // The allowed colours are the game's table plus two that are named separately. They are kept
    // in the form `css_color` writes, so a colour typed by hand as "#ffffff" fails even though
    // white is allowed, because the set holds "#fff".
    std::set<std::string> palette{hex(boramsol::SUCCESS_TEXT), hex(boramsol::TABLE_HEADING)};
    for (const auto& [name, color] : boramsol::COLOR_TABLE) palette.insert(hex(color));
    const auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };

    const auto report = boramsol::merge_session_logs({week_of_practice()});
    const std::string page = boramsol::render_report_html(report, at(2024, 5, 9, 12));
    const std::string view = boramsol::render_practice_view_html(report);
    for (const std::string* html : {&page, &view}) {
        EXPECT_EQ(html->find("{{"), std::string::npos) << "a colour left unfilled";
        std::size_t colours = 0;
        // Takes each "#" and counts the hex digits after it; the size is tested before the
        // character is read, so a "#" at the very end is harmless. Only runs of three or six
        // digits are treated as colours, which passes over "&#39;" with its two.
        for (std::size_t at = html->find('#'); at != std::string::npos; at = html->find('#', at + 1)) {
            std::size_t digits = 0;
            while (at + 1 + digits < html->size() && is_hex((*html)[at + 1 + digits])) ++digits;
            if (digits != 3 && digits != 6) continue;  // "&#39;" and the like
            const std::string colour = html->substr(at, 1 + digits);
            EXPECT_TRUE(palette.count(colour)) << colour << " is not one of the game's colours";
            ++colours;
        }
        // Without this the loop would also pass on a page in which no colour was found at all.
        EXPECT_GT(colours, 0u);
    }
    // The chart's points: a finished game filled green, a stopped one hollow.
    EXPECT_NE(view.find("fill=\"" + hex(boramsol::COLORS.SUCCESS) + "\""), std::string::npos);
    // The hollow point is really filled with white and given a dark grey outline, so it differs
    // from a finished one in fill as well as in hue.
    EXPECT_NE(view.find("fill=\"" + hex(boramsol::COLORS.WHITE) + "\" stroke=\"" + hex(boramsol::COLORS.DARK_GRAY) + "\""),
              std::string::npos);
    EXPECT_NE(page.find("background: " + hex(boramsol::COLORS.BACKGROUND) + ";"), std::string::npos);
}
