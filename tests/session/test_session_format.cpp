// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "session/csv.h"
#include "session/local_time.h"
#include "session/shared_session_logger.h"
#include "tests/support/test_session_support.h"

using boramsol::LocalDateTime;

// Spaces and Korean text need no quoting. Inside a quoted field each quote is doubled, so a value
// of one quote becomes four characters: the outer pair and the doubled one.
TEST(SessionCsv, QuotesAFieldOnlyWhenItHoldsACommaQuoteOrLineBreak) {
    struct Case {
        std::string value;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"kelvory_28_boramsol", "kelvory_28_boramsol"},
        {"", ""},
        {" spaced ", " spaced "},
        {"보람솔", "보람솔"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(boramsol::csv_field(c.value), c.written);
        EXPECT_EQ(boramsol::csv_field(c.value), c.written);
    }
}

TEST(SessionCsv, LineJoinsFieldsWithCommasAndEndsInCrLf) {
    EXPECT_EQ(boramsol::csv_line({"a", "b,c", "", "d"}), "a,\"b,c\",,d\r\n");
    EXPECT_EQ(boramsol::csv_line({"x"}), "x\r\n");
}

TEST(SessionCsv, HeaderLineIsTheTwelveColumnsInOrder) {
    EXPECT_EQ(boramsol::SessionLogger::csv_header_line(), session_test::HEADER);
}

TEST(SessionLocalTime, IsoFormDropsTheFractionAndPadsFields) {
    EXPECT_EQ(boramsol::to_iso_string({2024, 3, 5, 9, 7, 3, 999999}), "2024-03-05T09:07:03");
    EXPECT_EQ(boramsol::to_iso_string({2025, 12, 31, 23, 59, 59, 0}), "2025-12-31T23:59:59");
}

TEST(SessionLocalTime, CivilDaysCountLeapYears) {
    EXPECT_EQ(boramsol::days_from_civil(1970, 1, 1), 0);
    // 30 years of 365 days are 10950, the seven leap days from 1972 to 1996 make 10957, and
    // January and February 2000 add 31 + 29 = 60, giving 11017.
    EXPECT_EQ(boramsol::days_from_civil(2000, 3, 1), 11017);
    EXPECT_EQ(boramsol::days_from_civil(1969, 12, 31), -1);
}

// The fractions count before the result is cut to seconds: 0.9 to 2.1 is 1.2 s and gives 1, where
// subtracting the second fields alone would give 2. Cutting toward zero turns -1.5 s into -1 and
// -0.3 s into 0; rounding down would give -2 and -1.
TEST(SessionLocalTime, WholeSecondsAreTruncatedTowardZero) {
    struct Case {
        const char* what;
        LocalDateTime from;
        LocalDateTime to;
        long long seconds;
    };
    // In the last case 1999-12-31 to 2000-03-01 is 1 + 31 + 29 = 61 days, because 2000 is
    // divisible by 400; 2100 is not, so it has no 29 February.
    const std::vector<Case> cases = {
        {"same instant", {2024, 5, 1, 9, 0, 0, 0}, {2024, 5, 1, 9, 0, 0, 0}, 0},
        {"1.2 s across two second marks", {2024, 5, 1, 9, 0, 0, 900000}, {2024, 5, 1, 9, 0, 2, 100000}, 1},
        {"just under a second", {2024, 5, 1, 9, 0, 0, 0}, {2024, 5, 1, 9, 0, 0, 999999}, 0},
        {"exactly one second", {2024, 5, 1, 9, 0, 0, 500000}, {2024, 5, 1, 9, 0, 1, 500000}, 1},
        {"clock set back 1.5 s", {2024, 5, 1, 9, 0, 2, 0}, {2024, 5, 1, 9, 0, 0, 500000}, -1},
        {"clock set back 0.3 s", {2024, 5, 1, 9, 0, 1, 0}, {2024, 5, 1, 9, 0, 0, 700000}, 0},
        {"clock set back an hour", {2024, 5, 1, 10, 0, 0, 0}, {2024, 5, 1, 9, 0, 0, 0}, -3600},
        {"over new year", {2023, 12, 31, 23, 59, 59, 500000}, {2024, 1, 1, 0, 0, 0, 600000}, 1},
        {"leap day", {2024, 2, 28, 12, 0, 0, 0}, {2024, 3, 1, 12, 0, 0, 0}, 2 * 86400},
        {"no leap day", {2023, 2, 28, 12, 0, 0, 0}, {2023, 3, 1, 12, 0, 0, 0}, 86400},
        {"no leap day in 2100", {2100, 2, 28, 0, 0, 0, 0}, {2100, 3, 1, 0, 0, 0, 0}, 86400},
        {"leap day in 2000", {1999, 12, 31, 0, 0, 0, 0}, {2000, 3, 1, 0, 0, 0, 0}, 61 * 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boramsol::whole_seconds_between(c.from, c.to), c.seconds);
    }
}

TEST(SessionLocalTime, LocalClockGivesACalendarDateAndTime) {
    const LocalDateTime t = boramsol::local_now();
    EXPECT_GE(t.year, 2000);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
    EXPECT_GE(t.minute, 0);
    EXPECT_LE(t.minute, 59);
    EXPECT_GE(t.second, 0);
    // 60 leaves room for a leap second, as the C library's tm_sec does.
    EXPECT_LE(t.second, 60);
    EXPECT_GE(t.microsecond, 0);
    EXPECT_LE(t.microsecond, 999999);
}

TEST(SessionLocalTime, DayNumbersGoBackToTheirDatesAndWeekdays) {
    // Covers about 2190 years on each side of 1970; the step of 997 days keeps that to 1605 dates
    // spread over different months and days.
    for (long long day = -800000; day <= 800000; day += 997) {
        const LocalDateTime t = boramsol::civil_from_days(day);
        ASSERT_EQ(boramsol::days_from_civil(t.year, t.month, t.day), day) << day;
        // The round trip alone would not rule out a date such as 32 January that happens to count
        // to the same day, so the month and day ranges are checked too.
        ASSERT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= boramsol::days_in_month(t.year, t.month))
            << day;
    }
    EXPECT_EQ(boramsol::civil_from_days(0), (LocalDateTime{1970, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(boramsol::civil_from_days(11016), (LocalDateTime{2000, 2, 29, 0, 0, 0, 0}));
    EXPECT_EQ(boramsol::civil_from_days(-1), (LocalDateTime{1969, 12, 31, 0, 0, 0, 0}));
    // 0 = Monday: 1970-01-01 was a Thursday, 2024-05-06 a Monday, 1969-12-28 a Sunday.
    EXPECT_EQ(boramsol::weekday_of_day(0), 3);
    EXPECT_EQ(boramsol::weekday_of_day(boramsol::days_from_civil(2024, 5, 6)), 0);
    // In C++ a plain % on a negative number gives a result of zero or below, so weekdays before
    // 1970 need a check of their own.
    EXPECT_EQ(boramsol::weekday_of_day(-4), 6);
    // Seconds before 1970 fall in the days before it.
    for (const auto& [seconds, day] : std::vector<std::pair<long long, long long>>{
             {0, 0}, {86399, 0}, {86400, 1}, {-1, -1}, {-86400, -1}, {-86401, -2}})
        EXPECT_EQ(boramsol::day_of_second(seconds), day) << seconds;
}

TEST(SessionLocalTime, TimestampsReadBackOnlyAsTheLogWritesThem) {
    struct Case {
        const char* text;
        bool reads;
    };
    // The rejects beginning +024 and 2024-5 are 19 characters long like a real timestamp, so a
    // length check alone would let them through; digits and separators must stand in their exact
    // places.
    const std::vector<Case> cases = {
        {"2024-05-01T10:03:20", true},  {"2024-02-29T23:59:59", true},  {"2000-02-29T00:00:00", true},
        {"0000-01-01T00:00:00", true},  {"2023-02-29T10:00:00", false}, {"2100-02-29T10:00:00", false},
        {"2024-04-31T10:00:00", false}, {"2024-13-01T10:00:00", false}, {"2024-00-10T10:00:00", false},
        {"2024-05-01T24:00:00", false}, {"2024-05-01T10:60:00", false}, {"2024-05-01T10:00:60", false},
        {"2024-05-01 10:00:00", false}, {"2024-05-01T10:00", false},    {"2024-05-01T10:00:00Z", false},
        {"+024-05-01T10:00:00", false}, {"2024-5-01T10:00:000", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No field starts at 0, so a failed reading that stored even part of its result would
        // show, and a successful one has to set the microsecond to 0 itself.
        LocalDateTime t{1999, 9, 9, 9, 9, 9, 9};
        ASSERT_EQ(boramsol::parse_local_time(c.text, t), c.reads);
        if (c.reads) {
            EXPECT_EQ(boramsol::to_iso_string(t), c.text);
            EXPECT_EQ(t.microsecond, 0);
        } else {
            EXPECT_EQ(t, (LocalDateTime{1999, 9, 9, 9, 9, 9, 9})) << "a failed reading changes nothing";
        }
    }
}
