// SPDX-License-Identifier: Apache-2.0
#pragma once
// The report's figures: what a game's counts say (answers, levels, the share of right
// answers) and the totals of many games, week by week.

#include <cstddef>
#include <vector>

#include "session/local_time.h"
#include "session/log_format.h"

namespace boramsol {

// Right and wrong answers together (a negative count read as 0, held at the
// largest number rather than running over).
long long answer_count(const SessionRecord& row);
// Whether the game had an answer at all; one without has no share of right answers.
bool has_answers(const SessionRecord& row);
// How far the game went: the level of its last answer (5 answers a level, at most
// the game's 20), 0 without an answer. The log's levels_cleared stays 0 in this
// game, so this comes from the answers.
int levels_reached(const SessionRecord& row);

// The share of right answers, 0..100; 0 when there were none.
double score_percent(const SessionRecord& row);

struct WeekCount {
    LocalDateTime week_start;  // a Monday, 00:00
    std::size_t sessions = 0;
};

struct ReportSummary {
    std::size_t sessions = 0;
    std::size_t completed = 0;
    std::size_t stopped = 0;
    std::size_t stopped_with_answers = 0;  // stopped after at least one answer
    std::size_t without_answers = 0;       // no answer at all (0 right, 0 wrong)
    int completion_percent = 0;  // rounded; 0 without sessions
    long long total_seconds = 0;  // negative durations (a clock set back) count as 0; held
                                  // at the largest number rather than running over
    std::vector<WeekCount> weeks;  // oldest first, the last one holds `today`
};
// Sessions are placed in weeks by their start time.
ReportSummary summarize(const std::vector<SessionRecord>& rows, const LocalDateTime& today,
                        int week_count = 8);

}  // namespace boramsol
