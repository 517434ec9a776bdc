// SPDX-License-Identifier: Apache-2.0
#pragma once
// How the report says things: dates and times, durations, how a game ended and how
// far it went, and text made safe to put into markup.

#include <cstddef>
#include <string>
#include <string_view>

#include "session/local_time.h"
#include "session/log_format.h"

namespace boramsol {

// "3시간 5분", "12분", and under a minute "35초".
std::string format_hours_minutes(long long seconds);

// & < > " ' as character references.
std::string html_escape(std::string_view text);

// What the view and the report say of a file that has lines but none that reads as a game.
inline constexpr const char* NO_READABLE_ROW = "읽을 수 있는 게임 기록이 없습니다.";

// "읽을 수 없는 줄 3개는 건너뛰었습니다."
std::string skipped_lines_text(std::size_t lines);

// "2024-05-01", "10:05" and the two together.
std::string date_text(const LocalDateTime& t);
std::string time_text(const LocalDateTime& t);
std::string date_time_text(const LocalDateTime& t);
// "2024년 5월 1일 (수)".
std::string long_date_text(const LocalDateTime& t);
// A game's time: "35초", else whole minutes ("12분"); a negative one as 0.
std::string duration_text(long long seconds);

// Whether a game was left just after a level's last answer: it then ended where a
// level ends, and says so ("3단계 마침").
bool left_at_level_end(const SessionRecord& r);
// How a game ended, in words that do not make a short sitting a failure.
std::string outcome_text(const SessionRecord& r);
// The class of those words in the markup: "done" for a finished game, else "part".
const char* outcome_class(const SessionRecord& r);
// "3단계까지", or "-" for a game without an answer.
std::string reached_text(const SessionRecord& r);
// "맞힘 4 / 5 (80%)", or "답 없음".
std::string answers_text(const SessionRecord& r);

}  // namespace boramsol
