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

std::string to_iso_string(const LocalDateTime& t) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month,
                                t.day, t.hour, t.minute, t.second);
    if (n < 0) return {};
    return std::string(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                      : sizeof text - 1);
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

long long whole_seconds_between(const LocalDateTime& from, const LocalDateTime& to) {
    auto seconds_of = [](const LocalDateTime& t) {
        return days_from_civil(t.year, t.month, t.day) * 86400 + static_cast<long long>(t.hour) * 3600 +
               static_cast<long long>(t.minute) * 60 + t.second;
    };
    long long seconds = seconds_of(to) - seconds_of(from);
    long long micros = static_cast<long long>(to.microsecond) - from.microsecond;
    seconds += micros / 1000000;
    micros %= 1000000;  // now |micros| < one second, same sign as before or zero
    // seconds + micros / 1e6, truncated toward zero.
    if (seconds > 0 && micros < 0) return seconds - 1;
    if (seconds < 0 && micros > 0) return seconds + 1;
    return seconds;
}

}  // namespace boramsol
