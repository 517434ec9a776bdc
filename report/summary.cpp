// SPDX-License-Identifier: Apache-2.0
#include "report/summary.h"

#include <algorithm>
#include <limits>

#include "content/constants.h"

namespace boramsol {

namespace {

// Days since 1970-01-01 of the Monday that begins the week of `days`.
long long week_start_day(long long days) { return days - weekday_of_day(days); }

}  // namespace

long long answer_count(const SessionRecord& row) {
    const long long right = std::max(row.correct_actions, 0LL);
    const long long wrong = std::max(row.wrong_actions, 0LL);
    return right > std::numeric_limits<long long>::max() - wrong ? std::numeric_limits<long long>::max()
                                                                 : right + wrong;
}

bool has_answers(const SessionRecord& row) { return answer_count(row) > 0; }

int levels_reached(const SessionRecord& row) {
    const long long answers = answer_count(row);
    const long long levels = answers / TRIALS_PER_LEVEL + (answers % TRIALS_PER_LEVEL != 0 ? 1 : 0);
    return static_cast<int>(std::min<long long>(levels, TOTAL_LEVELS));
}

double score_percent(const SessionRecord& row) {
    const long long answers = answer_count(row);
    if (answers <= 0) return 0.0;
    const double percent = 100.0 * static_cast<double>(row.score) / static_cast<double>(answers);
    return std::clamp(percent, 0.0, 100.0);
}

ReportSummary summarize(const std::vector<SessionRecord>& rows, const LocalDateTime& today,
                        int week_count) {
    ReportSummary s;
    s.sessions = rows.size();
    for (const SessionRecord& r : rows) {
        (r.completed ? s.completed : s.stopped) += 1;
        if (!has_answers(r)) {
            ++s.without_answers;
        } else if (!r.completed) {
            ++s.stopped_with_answers;
        }
        // Held at the largest number: a tampered file must not run the sum over.
        if (r.duration_seconds > 0)
            s.total_seconds = r.duration_seconds > std::numeric_limits<long long>::max() - s.total_seconds
                                  ? std::numeric_limits<long long>::max()
                                  : s.total_seconds + r.duration_seconds;
    }
    if (s.sessions > 0)
        s.completion_percent = static_cast<int>((s.completed * 200 + s.sessions) / (2 * s.sessions));
    const long long this_week = week_start_day(day_number(today));
    for (int i = week_count - 1; i >= 0; --i) {
        WeekCount w;
        const long long start = this_week - 7LL * i;
        w.week_start = civil_from_days(start);
        for (const SessionRecord& r : rows) {
            const long long d = day_number(r.started_at);
            if (d >= start && d < start + 7) ++w.sessions;
        }
        s.weeks.push_back(w);
    }
    return s;
}

}  // namespace boramsol
