// SPDX-License-Identifier: Apache-2.0
#pragma once
// The rows of the session log: their columns, the words of a game's end, the header
// line and a row as a record. The logger writes by these and the log's reader reads
// by them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "content/game_numbers.h"
#include "session/local_time.h"

namespace boramsol {

// The columns of the log file, in order, SESSION_LOG_COLUMNS; the header line is these
// names (content/game_numbers.json).

// The counters every session starts with, in the order they are written: the last six
// columns.
inline constexpr auto SESSION_COUNTERS = [] {
    std::array<std::string_view, 6> counters{};
    for (std::size_t i = 0; i < counters.size(); ++i) {
        counters[i] = SESSION_LOG_COLUMNS[SESSION_LOG_COLUMNS.size() - counters.size() + i];
    }
    return counters;
}();
static_assert(SESSION_COUNTERS.front() == "levels_cleared" && SESSION_COUNTERS.back() == "score",
              "the log's counters are its last six columns");

// The status of a game played to its end, and of one left before it.
inline constexpr std::string_view SESSION_COMPLETED = "completed";
inline constexpr std::string_view SESSION_STOPPED = "stopped";

// The header line, ending in "\r\n".
std::string session_log_header_line();

// One row of the log.
struct SessionRecord {
    std::string game;
    bool completed = false;  // "completed", else "stopped"
    LocalDateTime started_at;
    LocalDateTime ended_at;
    long long duration_seconds = 0;
    std::string language;
    long long levels_cleared = 0;
    long long correct_actions = 0;
    long long wrong_actions = 0;
    long long hints_used = 0;
    long long restarts = 0;
    long long score = 0;

    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

// The row as the game writes it to the log, ending in "\r\n"; two rows with
// the same line are one game.
std::string session_log_line(const SessionRecord& row);

// True when `line` (with or without its line end) reads as a row of `game_key`'s
// session log (of any game's, a key of small letters, digits and '_', when
// `game_key` is empty): the twelve fields, the key, a status of small letters, two
// times of the form YYYY-MM-DDTHH:MM:SS, the language and the seven numbers. The
// desktop's journals and the browser's stored records are read by this one rule.
bool reads_as_session_row(std::string_view line, std::string_view game_key = {}) noexcept;
// True when `line` (with or without its line end) is the header line.
bool reads_as_header_line(std::string_view line) noexcept;

}  // namespace boramsol
