// SPDX-License-Identifier: Apache-2.0
#pragma once
// Naive local date and time (no zone), the wall clock that supplies it, the forms
// the session log needs (the written timestamp, read back too, and whole seconds
// between two readings) and the calendar arithmetic of those dates.

#include <functional>
#include <string>
#include <string_view>

namespace boramsol {

struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;

    friend constexpr bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Whatever tells the logger the time; tests hand in a fake one.
using WallClock = std::function<LocalDateTime()>;

// The machine's local clock, to the microsecond.
LocalDateTime local_now();

// "YYYY-MM-DDTHH:MM:SS"; the fraction of the second is dropped.
std::string to_iso_string(const LocalDateTime& t);

// "YYYY-MM-DDTHH:MM:SS" with a real calendar date and clock time; false otherwise.
bool parse_local_time(std::string_view text, LocalDateTime& out);

// Days in the month (1..12) of the year.
int days_in_month(int year, int month);

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
long long days_from_civil(long long year, long long month, long long day);
// The same for the date of `t`.
long long day_number(const LocalDateTime& t);
// The date `days` after 1970-01-01, at 00:00 (the other way round).
LocalDateTime civil_from_days(long long days);
// The day, counted from 1970-01-01, that `seconds` since 1970-01-01T00:00:00 fall in.
long long day_of_second(long long seconds);
// The day of the week of the day `days` after 1970-01-01, 0 = Monday.
int weekday_of_day(long long days);

// Seconds since 1970-01-01T00:00:00 of the same (naive local) clock.
long long seconds_since_epoch(const LocalDateTime& t);

// The exact time from `from` to `to`, in seconds, truncated toward zero; negative
// when `to` lies before `from` (a clock set back). Never overflows for any field values.
long long whole_seconds_between(const LocalDateTime& from, const LocalDateTime& to);

}  // namespace boramsol
