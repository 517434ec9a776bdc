// SPDX-License-Identifier: Apache-2.0
#pragma once
// Finding the practice logs and reading them into one list of games: several files
// merged, and the browser build's one file read a piece at a time.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session/log_format.h"
#include "session/log_reading.h"

namespace boramsol {

// Several log files together.
struct SessionReport {
    std::vector<SessionRecord> rows;  // newest first
    std::size_t skipped_lines = 0;
    std::vector<std::filesystem::path> looked_at;  // every file asked for, in order
    std::vector<std::filesystem::path> found;      // those that could be read
};
// Reads each file (a missing or unreadable one contributes nothing) and sorts the rows
// newest first. Every row of a file is a game, identical rows too; a row found in
// two files is one game saved to both, counted as often as one file holds it.
SessionReport load_session_logs(const std::vector<std::filesystem::path>& files);

// The same for log texts already read (`looked_at` and `found` stay empty).
SessionReport merge_session_logs(const std::vector<std::string_view>& texts);

// Newest start first, then newest end; rows alike in both keep their order.
void sort_newest_first(std::vector<SessionRecord>& rows);

// One log file read a piece at a time, for the browser build's view of its log:
// every row counts (identical ones too), newest first once the reading is done.
class PracticeLogReading {
public:
    // `text` is the file's bytes; `name` is how the report names the file.
    PracticeLogReading(std::string text, const std::filesystem::path& name);
    PracticeLogReading(const PracticeLogReading&) = delete;
    PracticeLogReading& operator=(const PracticeLogReading&) = delete;

    // Reads on by at least `budget` bytes, or (after the last piece) puts the rows in
    // order; true once that is done.
    bool read(std::size_t budget);
    bool done() const { return _done; }
    // The rows read so far (all of them, sorted, once done).
    const SessionReport& report() const { return _report; }

private:
    std::string _text;
    SessionLogReader _reader;
    ParsedLog _log;
    SessionReport _report;
    bool _parsed = false;
    bool _done = false;
};

// The resource folder's log, then the per-user data folder's.
std::vector<std::filesystem::path> default_log_files();

}  // namespace boramsol
