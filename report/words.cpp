// SPDX-License-Identifier: Apache-2.0
#include "report/words.h"

#include <cmath>
#include <cstdio>

#include "content/constants.h"
#include "report/summary.h"

namespace boramsol {

namespace {

std::string two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string date_text(const LocalDateTime& t) {
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day);
}

std::string time_text(const LocalDateTime& t) { return two(t.hour) + ":" + two(t.minute); }

std::string date_time_text(const LocalDateTime& t) { return date_text(t) + " " + time_text(t); }

std::string duration_text(long long seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds < 60) return std::to_string(seconds) + "초";
    return std::to_string(seconds / 60) + "분";
}

std::string long_date_text(const LocalDateTime& t) {
    static const char* const DAYS[] = {"월", "화", "수", "목", "금", "토", "일"};
    return std::to_string(t.year) + "년 " + std::to_string(t.month) + "월 " + std::to_string(t.day) +
           "일 (" + DAYS[weekday_of_day(day_number(t))] + ")";
}

bool left_at_level_end(const SessionRecord& r) {
    return !r.completed && has_answers(r) && answer_count(r) % TRIALS_PER_LEVEL == 0;
}

std::string outcome_text(const SessionRecord& r) {
    if (r.completed) return "끝까지 마침";
    if (left_at_level_end(r)) return std::to_string(levels_reached(r)) + "단계 마침";
    return has_answers(r) ? "중간까지 함" : "답하기 전에 나감";
}

const char* outcome_class(const SessionRecord& r) { return r.completed ? "done" : "part"; }

std::string reached_text(const SessionRecord& r) {
    const int levels = levels_reached(r);
    return levels == 0 ? "-" : std::to_string(levels) + "단계까지";
}

std::string answers_text(const SessionRecord& r) {
    if (!has_answers(r)) return "답 없음";
    return "맞힘 " + std::to_string(r.correct_actions) + " / " + std::to_string(answer_count(r)) + " (" +
           std::to_string(std::lround(score_percent(r))) + "%)";
}

std::string skipped_lines_text(std::size_t lines) {
    return "읽을 수 없는 줄 " + std::to_string(lines) + "개는 건너뛰었습니다.";
}

std::string format_hours_minutes(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long minutes = seconds / 60;
    const long long hours = minutes / 60;
    if (minutes == 0) return std::to_string(seconds) + "초";
    if (hours == 0) return std::to_string(minutes) + "분";
    return std::to_string(hours) + "시간 " + std::to_string(minutes % 60) + "분";
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace boramsol
