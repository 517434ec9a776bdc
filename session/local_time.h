#pragma once
// Naive local date and time (no zone), the wall clock that supplies it, and the
// two forms the session log needs: the written timestamp and whole seconds between
// two readings.

#include <functional>
#include <string>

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

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
long long days_from_civil(long long year, long long month, long long day);

// The exact time from `from` to `to`, in seconds, truncated toward zero; negative
// when `to` lies before `from` (a clock set back). Never overflows for any field values.
long long whole_seconds_between(const LocalDateTime& from, const LocalDateTime& to);

}  // namespace boramsol
