// SPDX-License-Identifier: Apache-2.0
#include "session/local_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace boramsol {

LocalDateTime local_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto whole = floor<seconds>(now);
    const auto micros = duration_cast<microseconds>(now - whole).count();
    const std::time_t t = system_clock::to_time_t(system_clock::time_point(whole));

    std::tm parts{};
#ifdef _WIN32
    const bool ok = localtime_s(&parts, &t) == 0;
#else
    const bool ok = localtime_r(&t, &parts) != nullptr;
#endif
    if (!ok) return LocalDateTime{};
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                         parts.tm_min,         parts.tm_sec,     static_cast<int>(micros)};
}

namespace {

// The short runs of digits of a time ("2024", "05"); no sign.
bool parse_digits(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string to_iso_string(const LocalDateTime& t) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month,
                                t.day, t.hour, t.minute, t.second);
    if (n < 0) return {};
    return std::string(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                      : sizeof text - 1);
}

bool parse_local_time(std::string_view s, LocalDateTime& out) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return false;
    LocalDateTime t;
    if (!parse_digits(s.substr(0, 4), t.year) || !parse_digits(s.substr(5, 2), t.month) ||
        !parse_digits(s.substr(8, 2), t.day) || !parse_digits(s.substr(11, 2), t.hour) ||
        !parse_digits(s.substr(14, 2), t.minute) || !parse_digits(s.substr(17, 2), t.second))
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    out = t;
    return true;
}

int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

long long days_from_civil(long long year, long long month, long long day) {
    // Months are counted from March so that the leap day ends the year.
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long year_of_era = year - era * 400;                                 // [0, 399]
    const long long month_from_march = (month + 9) % 12;                             // [0, 11]
    const long long day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
    const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

long long day_number(const LocalDateTime& t) { return days_from_civil(t.year, t.month, t.day); }

LocalDateTime civil_from_days(long long days) {
    // Inverse of days_from_civil (H. Hinnant's civil_from_days).
    days += 719468;
    const long long era = floor_div(days, 146097);
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

long long day_of_second(long long seconds) { return floor_div(seconds, 86400); }

// 1970-01-01 was a Thursday: (days + 3) mod 7 is 0 on Mondays.
int weekday_of_day(long long days) { return static_cast<int>(((days + 3) % 7 + 7) % 7); }

long long seconds_since_epoch(const LocalDateTime& t) {
    return day_number(t) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

long long whole_seconds_between(const LocalDateTime& from, const LocalDateTime& to) {
    long long seconds = seconds_since_epoch(to) - seconds_since_epoch(from);
    long long micros = static_cast<long long>(to.microsecond) - from.microsecond;
    seconds += micros / 1000000;
    micros %= 1000000;  // now |micros| < one second, same sign as before or zero
    // seconds + micros / 1e6, truncated toward zero.
    if (seconds > 0 && micros < 0) return seconds - 1;
    if (seconds < 0 && micros > 0) return seconds + 1;
    return seconds;
}

}  // namespace boramsol
