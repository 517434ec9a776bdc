// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "session/log_reading.h"
#include "session/shared_session_logger.h"
#include "tests/support/test_session_support.h"

using boramsol::LocalDateTime;
using boramsol::SessionLogger;
using namespace session_test;

namespace {

class SessionLog : public SessionLogFixture {
protected:
    SessionLogger make(const std::string& key = KEY) { return make_logger(key, fallback); }
    std::string file_text(const std::string& key = KEY) { return read_file(dir / (key + "_sessions.csv")); }

    // One session from `from` to `to` with the given answers.
    void play(SessionLogger& log, const LocalDateTime& from, const LocalDateTime& to, int correct, int wrong,
              const char* status) {
        // The clock must be set before start and again before finish, because each reads its time
        // from it at the moment of the call.
        clock.set(from);
        log.start();
        for (int i = 0; i < correct; ++i) log.increment("correct_actions");
        for (int i = 0; i < wrong; ++i) log.increment("wrong_actions");
        // The score is a counter of its own that increments of correct_actions do not touch, so it
        // is set here to make the last column match the right answers.
        log.set_metric("score", correct);
        clock.set(to);
        log.finish(status);
    }

    // The fields of the only row of the log file.
    std::vector<std::string> only_row() {
        // Gives an empty list when the line ends are wrong, the header differs or there is not
        // exactly one row. Callers that index into the result must therefore check its size first.
        // The split lines have lost their CRLF, so it is put back before the header is compared.
        const auto lines = crlf_lines(file_text());
        if (!lines || lines->size() != 2 || (*lines)[0] + "\r\n" != HEADER) return {};
        return split_fields((*lines)[1]);
    }
};

TEST_F(SessionLog, HeaderGoesWithTheFirstRowOnlyAndRowsFollowInOrder) {
    SessionLogger log = make();
    EXPECT_EQ(log.log_file(), dir / "kelvory_28_boramsol_sessions.csv");
    // From 10:00:00.25 to 10:03:20 is 199.75 s, so the row says 199 although its written times are
    // 200 s apart.
    play(log, {2024, 5, 1, 10, 0, 0, 250000}, {2024, 5, 1, 10, 3, 20, 0}, 3, 2, "stopped");
    play(log, {2024, 5, 1, 11, 0, 0, 0}, {2024, 5, 1, 11, 30, 5, 0}, 60, 40, "completed");

    // A new logger on a file that already has rows must append to it without a second header.
    SessionLogger later = make();
    play(later, {2024, 5, 2, 8, 0, 0, 0}, {2024, 5, 2, 8, 0, 9, 0}, 1, 0, "stopped");

    EXPECT_EQ(file_text(), HEADER +
                               "kelvory_28_boramsol,stopped,2024-05-01T10:00:00,2024-05-01T10:03:20,199,ko,"
                               "0,3,2,0,0,3\r\n"
                               "kelvory_28_boramsol,completed,2024-05-01T11:00:00,2024-05-01T11:30:05,1805,ko,"
                               "0,60,40,0,0,60\r\n"
                               "kelvory_28_boramsol,stopped,2024-05-02T08:00:00,2024-05-02T08:00:09,9,ko,"
                               "0,1,0,0,0,1\r\n");
    // No message and no fallback folder together show that the rows went to the main folder at the
    // first try.
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(fs::exists(fallback));
}

TEST_F(SessionLog, ExistingEmptyFileGetsRowsWithoutHeader) {
    fs::create_directories(dir);
    // Whether the header is written depends on the file being there, not on its size: a file of
    // zero bytes counts as existing and gets the bare row.
    write_file(dir / (KEY + "_sessions.csv"), "");
    SessionLogger log = make();
    play(log, {2024, 5, 1, 10, 0, 0, 0}, {2024, 5, 1, 10, 0, 1, 0}, 0, 0, "stopped");
    EXPECT_EQ(file_text(), KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:01,1,ko,0,0,0,0,0,0\r\n");
}

// A log whose last line lost its line end (a hand edit, a write cut short) gets it
// before the next row, so that the row starts a line of its own and reads back.
TEST_F(SessionLog, ALastLineWithoutItsLineEndGetsItBeforeTheNextRow) {
    const std::string earlier = KEY + ",completed,2024-04-30T09:00:00,2024-04-30T09:20:00,1200,ko,0,90,10,0,0,90";
    const std::string row = KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:01,1,ko,0,0,0,0,0,0\r\n";
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        std::size_t rows;
        std::size_t skipped;
    };
    const std::vector<Case> cases = {
        {"a whole row without its line end", HEADER + earlier, HEADER + earlier + "\r\n" + row, 2, 0},
        {"a line end cut after its CR", HEADER + earlier + "\r", HEADER + earlier + "\r\n" + row, 2, 0},
        {"a row cut in the middle", HEADER + earlier.substr(0, 30), HEADER + earlier.substr(0, 30) + "\r\n" + row, 1, 1},
        {"a header without its line end", HEADER.substr(0, HEADER.size() - 2), HEADER + row, 1, 0},
        {"lines ended by LF alone", HEADER + earlier + "\n", HEADER + earlier + "\n" + row, 2, 0},
        {"an empty file: no header, nothing before", "", row, 1, 0},
    };
    for (const bool journal : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (journal ? ", with the desktop's journal" : ""));
            std::error_code ignored;
            fs::remove_all(dir, ignored);
            fs::create_directories(dir);
            write_file(dir / (KEY + "_sessions.csv"), c.before);
            boramsol::SessionLogOptions o = options(dir, fallback, clock, &errors);
            o.journal_beside_log = journal;
            SessionLogger log(KEY, std::move(o));
            play(log, {2024, 5, 1, 10, 0, 0, 0}, {2024, 5, 1, 10, 0, 1, 0}, 0, 0, "stopped");
            EXPECT_EQ(file_text(), c.after);
            const boramsol::ParsedLog read = boramsol::parse_session_log(file_text());
            EXPECT_EQ(read.rows.size(), c.rows);
            EXPECT_EQ(read.skipped_lines, c.skipped);
        }
    }
}

TEST_F(SessionLog, StartMakesTheFolderAndStartsCountersAtZero) {
    SessionLogger log = make();
    EXPECT_FALSE(log.active);
    clock.set({2024, 5, 1, 9, 30, 0, 123456});
    log.start();
    EXPECT_TRUE(fs::is_directory(dir));
    // Starting makes the folder but not the file, which first appears with a finished row.
    EXPECT_FALSE(fs::exists(log.log_file()));
    EXPECT_TRUE(log.active);
    // The microseconds are kept in memory because the duration is worked out from them at the end.
    EXPECT_EQ(log.started_at, (LocalDateTime{2024, 5, 1, 9, 30, 0, 123456}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : log.metrics) {
        keys.push_back(key);
        EXPECT_EQ(value, 0) << key;
    }
    // The counters keep the order they were added in, which is also the order of the last six
    // columns apart from the language before them.
    EXPECT_EQ(keys, (std::vector<std::string>{"levels_cleared", "correct_actions", "wrong_actions",
                                              "hints_used", "restarts", "score"}));
    // Without an argument, start takes "ko" as the language.
    ASSERT_EQ(log.metadata.size(), 1u);
    EXPECT_EQ(*log.metadata.find("language"), "ko");
}

TEST_F(SessionLog, FinishWritesOneRowAndOnlyWhileRunning) {
    SessionLogger log = make();
    log.finish("stopped");  // idle: nothing at all on disk
    EXPECT_FALSE(fs::exists(dir));

    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start();
    log.increment("correct_actions");
    log.finish("completed");
    // The first finish has already made the logger idle, so this second one must not add a row.
    log.finish("stopped");
    EXPECT_FALSE(log.active);
    EXPECT_FALSE(log.started_at.has_value());
    EXPECT_TRUE(log.metrics.empty());
    EXPECT_TRUE(log.metadata.empty());
    // One right answer leaves the score at 0, because nothing here set it.
    EXPECT_EQ(file_text(), HEADER + KEY + ",completed,2024-05-01T09:00:00,2024-05-01T09:00:00,0,ko,0,1,0,0,0,0\r\n");
}

TEST_F(SessionLog, CountingWhileIdleChangesNothingAndWritesNothing) {
    SessionLogger log = make();
    // Holds the logger by reference, so the same calls can be made in both idle states, before any
    // start and after a finish.
    auto count_everything = [&] {
        log.increment("correct_actions");
        log.increment("wrong_actions", 4);
        log.set_metric("score", 7);
        log.set_metadata("language", "en");
    };
    count_everything();  // before the first start
    // Empty, not merely zero: an idle call must not create the counter it names.
    EXPECT_TRUE(log.metrics.empty());
    EXPECT_TRUE(log.metadata.empty());
    EXPECT_FALSE(fs::exists(dir));

    log.start();
    log.finish("stopped");
    const std::string after_one_session = file_text();
    count_everything();  // after finish
    log.finish("stopped");
    EXPECT_TRUE(log.metrics.empty());
    EXPECT_TRUE(log.metadata.empty());
    EXPECT_EQ(file_text(), after_one_session);
}

TEST_F(SessionLog, StartThenStopAtOnceWritesZeroDurationAndZeroCounters) {
    SessionLogger log = make();
    clock.set({2024, 5, 1, 14, 5, 6, 700000});
    log.start();
    log.finish("stopped");
    EXPECT_EQ(only_row(), (std::vector<std::string>{KEY, "stopped", "2024-05-01T14:05:06", "2024-05-01T14:05:06",
                                                    "0", "ko", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(SessionLog, StartingAgainDiscardsTheRunningSession) {
    SessionLogger log = make();
    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start();
    log.increment("correct_actions", 3);
    log.set_metric("score", 3);
    clock.set({2024, 5, 1, 9, 10, 0, 0});
    // Starting while active replaces the start time and the counters without writing a row for the
    // session given up. Since only_row accepts exactly one row, the comparison below also shows
    // that the first session left none.
    log.start("ko");
    log.finish("stopped");
    EXPECT_EQ(only_row(), (std::vector<std::string>{KEY, "stopped", "2024-05-01T09:10:00", "2024-05-01T09:10:00",
                                                    "0", "ko", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(SessionLog, DurationComesFromTheExactTimesNotTheWrittenOnes) {
    struct Case {
        const char* what;
        LocalDateTime from;
        LocalDateTime to;
        std::vector<std::string> times_and_duration;
    };
    // In the first case the written times look 2 s apart, but 1.2 s really passed and 1 is
    // written. A clock set back gives a negative duration, which is kept and not raised to 0. Past
    // midnight, 2 s before it and 60 s after make 62.
    const std::vector<Case> cases = {
        {"1.2 s", {2024, 5, 1, 9, 0, 0, 900000}, {2024, 5, 1, 9, 0, 2, 100000},
         {"2024-05-01T09:00:00", "2024-05-01T09:00:02", "1"}},
        {"clock set back 1.5 s", {2024, 5, 1, 9, 0, 2, 0}, {2024, 5, 1, 9, 0, 0, 500000},
         {"2024-05-01T09:00:02", "2024-05-01T09:00:00", "-1"}},
        {"past midnight", {2024, 5, 1, 23, 59, 58, 0}, {2024, 5, 2, 0, 1, 0, 0},
         {"2024-05-01T23:59:58", "2024-05-02T00:01:00", "62"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case needs a fresh folder, or rows of earlier cases would pile up and only_row
        // would return nothing.
        fs::remove_all(dir, ec);
        SessionLogger log = make();
        play(log, c.from, c.to, 0, 0, "stopped");
        const std::vector<std::string> row = only_row();
        ASSERT_EQ(row.size(), 12u);
        EXPECT_EQ((std::vector<std::string>{row[2], row[3], row[4]}), c.times_and_duration);
    }
}

TEST_F(SessionLog, FullGameWritesCompletedWithAHundredAnswers) {
    SessionLogger log = make();
    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start("ko");
    long long total = 0;
    for (int level = 0; level < 20; ++level) {
        for (int question = 0; question < 5; ++question) {
            // Wrong answers fall on question numbers 0, 3, up to 99, which makes 34 wrong and 66
            // right out of 100.
            const bool right = (level * 5 + question) % 3 != 0;
            log.increment(right ? "correct_actions" : "wrong_actions");
            if (right) ++total;
            log.set_metric("score", total);
        }
    }
    clock.set({2024, 5, 1, 9, 25, 0, 0});
    log.finish("completed");
    const std::vector<std::string> row = only_row();
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[1], "completed");
    EXPECT_EQ(row[4], "1500");
    EXPECT_EQ(row[5], "ko");
    EXPECT_EQ(std::stoi(row[7]) + std::stoi(row[8]), 100);
    EXPECT_EQ(row[7], "66");
    EXPECT_EQ(row[11], row[7]);
    // Levels cleared stays 0 even after 20 levels, because the logger counts only what it is told
    // and the loop never reports that key.
    EXPECT_EQ((std::vector<std::string>{row[6], row[9], row[10]}), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(SessionLog, GameKeyAndStatusAreQuotedWhenTheyNeedIt) {
    const std::string key = "kel,\"28\"";
    SessionLogger log = make(key);
    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start();
    log.finish("stopped, early");
    // Quoting applies to the cells only; the file name uses the key as it stands. Each quote
    // inside the key is doubled and one more pair encloses it, hence the three quotes in a row at
    // its end.
    EXPECT_EQ(file_text(key),
              HEADER + "\"kel,\"\"28\"\"\",\"stopped, early\",2024-05-01T09:00:00,2024-05-01T09:00:00,0,ko,"
                       "0,0,0,0,0,0\r\n");
}

TEST_F(SessionLog, ExtraKeysAreKeptWhileRunningButNeverWritten) {
    SessionLogger log = make();
    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start("en");
    log.increment("bonus_stars", 5);
    log.set_metric("hints_used", 2);
    log.set_metadata("theme", "dark");
    // Six counters come from start and bonus_stars is the seventh; hints_used was already there,
    // so setting it replaces its value.
    ASSERT_EQ(log.metrics.size(), 7u);
    EXPECT_EQ(std::prev(log.metrics.end())->first, "bonus_stars");
    EXPECT_EQ(*log.metrics.find("bonus_stars"), 5);
    EXPECT_EQ(*log.metadata.find("theme"), "dark");
    log.finish("stopped");
    // The 2 lands in the hints column because that key has one. The extra counter and the theme
    // have no column and leave the width of the row unchanged.
    EXPECT_EQ(only_row(), (std::vector<std::string>{KEY, "stopped", "2024-05-01T09:00:00", "2024-05-01T09:00:00",
                                                    "0", "en", "0", "0", "0", "2", "0", "0"}));
}

TEST_F(SessionLog, MissingCountersAndLanguageAreWrittenAsZeroAndKo) {
    SessionLogger log = make();
    clock.set({2024, 5, 1, 9, 0, 0, 0});
    log.start("en");
    // Emptying the public fields in mid-session takes away what start filled in. The next
    // increment then has to create its counter from zero, and finish has to fill each missing
    // column by itself, so the language becomes "ko" although the session began with "en".
    log.metrics.clear();
    log.metadata.clear();
    log.increment("wrong_actions", 2);
    log.finish("stopped");
    EXPECT_EQ(only_row(), (std::vector<std::string>{KEY, "stopped", "2024-05-01T09:00:00", "2024-05-01T09:00:00",
                                                    "0", "ko", "0", "0", "2", "0", "0", "0"}));
}

TEST_F(SessionLog, CountersStopAtTheLimitsInsteadOfOverflowing) {
    SessionLogger log = make();
    log.start();
    log.set_metric("score", LLONG_MAX);
    // Signed overflow is undefined in C++, so the sum must be held at the limit: adding 10 to the
    // largest value leaves it as it is, and taking 1 from the smallest does the same at the other
    // end.
    log.increment("score", 10);
    log.set_metric("restarts", LLONG_MIN);
    log.increment("restarts", -1);
    EXPECT_EQ(*log.metrics.find("score"), LLONG_MAX);
    EXPECT_EQ(*log.metrics.find("restarts"), LLONG_MIN);
}

TEST(SessionLogDefaults, LogLiesInTheResourceFolder) {
    // Without options the logger points at the real resource folder, not the fixture's. A session
    // started here would leave its files there, so only the paths and the idle state are checked.
    const SessionLogger log(KEY);
    EXPECT_EQ(log.game_key, KEY);
    EXPECT_EQ(log.log_dir, boramsol::get_resource_path("session_logs"));
    EXPECT_EQ(log.log_file(), boramsol::get_resource_path("session_logs") / "kelvory_28_boramsol_sessions.csv");
    EXPECT_FALSE(log.active);
    EXPECT_FALSE(log.started_at.has_value());
    EXPECT_TRUE(log.metrics.empty());
    EXPECT_TRUE(log.metadata.empty());
    EXPECT_EQ(log.pending_rows(), 0u);
}

}  // namespace
