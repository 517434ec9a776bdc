// SPDX-License-Identifier: Apache-2.0
#pragma once
// The session log: counts what happens while a play session runs and, when it
// finishes, appends one CSV row for it to <log_dir>/<game_key>_sessions.csv.
//
// A row that cannot be written where it belongs goes to a fallback folder; if that
// fails too it waits in memory and goes out with the next finished session (or when
// the logger is destroyed). No operation throws.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/local_time.h"
#include "session/log_format.h"
#include "session/session_journal.h"

namespace boramsol {

// A small table that keeps its keys in the order they were first set.
template <typename Value>
class OrderedTable {
public:
    using Entry = std::pair<std::string, Value>;

    const Value* find(std::string_view key) const {
        for (const Entry& e : _entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    Value* find(std::string_view key) {
        for (Entry& e : _entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value of `key`, added with Value{} at the end when missing.
    Value& operator[](std::string_view key) {
        if (Value* v = find(key)) return *v;
        _entries.emplace_back(std::string(key), Value{});
        return _entries.back().second;
    }
    void set(std::string_view key, Value value) { (*this)[key] = std::move(value); }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    friend bool operator==(const OrderedTable&, const OrderedTable&) = default;

private:
    std::vector<Entry> _entries;
};

struct SessionLogOptions {
    // Where the log file lies; used as given (created on demand).
    std::filesystem::path log_dir;
    // Asked only when a row cannot be written to log_dir; empty or nullopt: none.
    std::function<std::optional<std::filesystem::path>()> fallback_dir;
    // Empty: the local clock.
    WallClock wall_clock;
    // Where the one-line notes about rows that could not go to log_dir are printed;
    // nullptr: nowhere.
    std::ostream* error_stream = nullptr;
    // Called after finished sessions' rows have been appended to a file (once for
    // each finish, or last attempt, that wrote them); never when nothing could be
    // written. The browser build saves its log folder to the browser's storage here.
    // Empty: nothing.
    std::function<void()> after_rows_written;
    // Where the running session's journal is kept (rewritten at start and after every
    // counter change, cleared once its row is written); nullptr: none, unless
    // journal_beside_log.
    std::shared_ptr<SessionJournal> journal;
    // The desktop's journal: a file beside the log (FileSessionJournal), and the
    // journals of earlier runs that were cut short turned into their "stopped" rows
    // when the logger is made. The one-argument constructor's choice outside the
    // browser build.
    bool journal_beside_log = false;
};

class SessionLogger {
public:
    // log_dir = the resource folder's "session_logs", fallback = the user data
    // folder's "session_logs" (the other way round for an installed program, see
    // is_installed_program), the local clock, notes on std::cerr.
    explicit SessionLogger(std::string game_key);
    SessionLogger(std::string game_key, SessionLogOptions options);
    // Makes a last attempt to write rows that are still waiting.
    ~SessionLogger();

    SessionLogger(const SessionLogger&) = delete;
    SessionLogger& operator=(const SessionLogger&) = delete;
    SessionLogger(SessionLogger&& other) noexcept;
    SessionLogger& operator=(SessionLogger&& other) noexcept;

    // Begins a session (discarding one that runs); creates log_dir when it can.
    void start(std::string_view language = "ko");
    // While a session runs: adds to a counter (a missing key counts from 0).
    void increment(std::string_view key, long long amount = 1);
    // While a session runs: sets a counter.
    void set_metric(std::string_view key, long long value);
    // While a session runs: sets a descriptive value.
    void set_metadata(std::string_view key, std::string_view value);
    // Ends a running session and appends its row; does nothing while idle.
    void finish(std::string_view status);

    // Replaces the options' after_rows_written.
    void set_after_rows_written(std::function<void()> hook);
    // Replaces the options' journal (the browser build's is its storage's).
    void set_journal(std::shared_ptr<SessionJournal> journal);
    // Stopped rows written at creation from the journals of earlier runs.
    std::size_t recovered_rows() const { return _recovered_rows; }

    // Rows of finished sessions that could not be written yet.
    std::size_t pending_rows() const;
    // log_dir / (game_key + "_sessions.csv")
    std::filesystem::path log_file() const;

    // The header line, ending in "\r\n".
    static std::string csv_header_line();
    // The options the one-argument constructor uses.
    static SessionLogOptions default_options();

    std::string game_key;
    std::filesystem::path log_dir;
    bool active = false;
    std::optional<LocalDateTime> started_at;
    OrderedTable<long long> metrics;
    OrderedTable<std::string> metadata;

private:
    LocalDateTime _now() const;
    std::string _build_row(std::string_view status, const LocalDateTime& ended_at) const;
    void _end_session();
    // Writes every waiting row (primary folder, else fallback); true when none is left.
    bool _write_pending();
    void _note(const std::string& line) const;
    void _last_attempt();
    void _rows_written() const;
    void _write_journal() const;
    void _clear_journal() const;

    std::function<std::optional<std::filesystem::path>()> _fallback_dir;
    WallClock _wall_clock;
    std::ostream* _error_stream = nullptr;
    std::function<void()> _after_rows_written;
    std::vector<std::string> _pending;
    std::shared_ptr<SessionJournal> _journal;
    std::size_t _recovered_rows = 0;
};

}  // namespace boramsol
