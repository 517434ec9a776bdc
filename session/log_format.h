#pragma once
// The rows of the session log: their columns, the words of a game's end, the header
// line and a row as a record. The logger writes by these and the log's reader reads
// by them.

#include <array>
#include <string>
#include <string_view>

#include "session/local_time.h"

namespace boramsol {

// The counters every session starts with, in the order they are written.
inline constexpr std::array<std::string_view, 6> SESSION_COUNTERS = {
    "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};

// The columns of the log file, in order; the header line is these names.
inline constexpr std::array<std::string_view, 12> SESSION_LOG_COLUMNS = {
    "game",     "status",         "started_at",      "ended_at",      "duration_seconds",
    "language", "levels_cleared", "correct_actions", "wrong_actions", "hints_used",
    "restarts", "score"};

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

}  // namespace boramsol
