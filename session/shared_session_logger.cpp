// SPDX-License-Identifier: Apache-2.0
#include "session/shared_session_logger.h"

#include <climits>
#include <iostream>
#include <system_error>

#include "content/file_names.h"
#include "content/program_folders.h"
#include "session/csv.h"
#include "session/durable_append.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

long long saturating_add(long long a, long long b) {
    if (b > 0 && a > LLONG_MAX - b) return LLONG_MAX;
    if (b < 0 && a < LLONG_MIN - b) return LLONG_MIN;
    return a + b;
}

// A path as UTF-8 on one line (a line break in a folder name would split the note).
std::string printable(const fs::path& p) {
    try {
        const std::u8string u = p.u8string();
        std::string text(u.begin(), u.end());
        for (char& c : text)
            if (c == '\r' || c == '\n') c = '?';
        return text;
    } catch (...) {
        return "?";
    }
}

void make_folder(const fs::path& dir) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
}

}  // namespace

SessionLogOptions SessionLogger::default_options() {
    SessionLogOptions options;
    try {
        if (is_installed_program(resource_folder())) {
            // Installed: the player's own data folder first, the program's folder after.
            const LogFolders folders = choose_log_folders(resource_folder(), user_data_folder());
            options.log_dir = folders.primary;
            options.fallback_dir = [fallback = folders.fallback] { return fallback; };
        } else {
            options.log_dir = get_resource_path(SESSION_LOG_FOLDER);
        }
    } catch (...) {
        options.log_dir = SESSION_LOG_FOLDER;
    }
    if (!options.fallback_dir) {
        options.fallback_dir = []() -> std::optional<fs::path> {
            if (std::optional<fs::path> data = user_data_folder()) return *data / SESSION_LOG_FOLDER;
            return std::nullopt;
        };
    }
    options.wall_clock = local_now;
    options.error_stream = &std::cerr;
#ifndef __EMSCRIPTEN__
    options.journal_beside_log = true;
#endif
    return options;
}

SessionLogger::SessionLogger(std::string key) : SessionLogger(std::move(key), default_options()) {}

SessionLogger::SessionLogger(std::string key, SessionLogOptions options)
    : game_key(std::move(key)),
      log_dir(std::move(options.log_dir)),
      _fallback_dir(std::move(options.fallback_dir)),
      _wall_clock(std::move(options.wall_clock)),
      _error_stream(options.error_stream),
      _after_rows_written(std::move(options.after_rows_written)),
      _journal(std::move(options.journal)) {
    if (!options.journal_beside_log || _journal) return;
    try {
        const fs::path file = log_file();
        if (file.empty()) return;
        const JournalRecovery found = recover_file_journals(file, game_key, csv_header_line());
        _recovered_rows = found.rows_written;
        if (found.rows_written)
            _note("session log: " + std::to_string(found.rows_written) +
                  (found.rows_written == 1 ? " game cut short was" : " games cut short were") +
                  " written as stopped");
        if (found.set_aside)
            _note("session log: a journal beside " + printable(file) + " could not be read; it was kept aside");
        _journal = std::make_shared<FileSessionJournal>(file);
    } catch (...) {
    }
}

SessionLogger::~SessionLogger() { _last_attempt(); }

SessionLogger::SessionLogger(SessionLogger&& other) noexcept
    : game_key(std::move(other.game_key)),
      log_dir(std::move(other.log_dir)),
      active(other.active),
      started_at(other.started_at),
      metrics(std::move(other.metrics)),
      metadata(std::move(other.metadata)),
      _fallback_dir(std::move(other._fallback_dir)),
      _wall_clock(std::move(other._wall_clock)),
      _error_stream(other._error_stream),
      _after_rows_written(std::move(other._after_rows_written)),
      _pending(std::move(other._pending)),
      _journal(std::move(other._journal)),
      _recovered_rows(other._recovered_rows) {
    other._pending.clear();  // the rows are ours now: only one logger may write them
    other._end_session();
}

SessionLogger& SessionLogger::operator=(SessionLogger&& other) noexcept {
    if (this == &other) return *this;
    _last_attempt();
    game_key = std::move(other.game_key);
    log_dir = std::move(other.log_dir);
    active = other.active;
    started_at = other.started_at;
    metrics = std::move(other.metrics);
    metadata = std::move(other.metadata);
    _fallback_dir = std::move(other._fallback_dir);
    _wall_clock = std::move(other._wall_clock);
    _error_stream = other._error_stream;
    _after_rows_written = std::move(other._after_rows_written);
    _pending = std::move(other._pending);
    _journal = std::move(other._journal);
    _recovered_rows = other._recovered_rows;
    other._pending.clear();
    other._end_session();
    return *this;
}

void SessionLogger::start(std::string_view language) {
    try {
        // A folder that cannot be made does not stop the session: finish has a fallback.
        make_folder(log_dir);
        active = true;
        started_at = _now();
        metrics.clear();
        for (const std::string_view key : SESSION_COUNTERS) metrics.set(key, 0);
        metadata.clear();
        metadata.set("language", std::string(language));
    } catch (...) {
        // Out of memory while building the tables; the session still runs.
    }
    if (_journal) _journal->begin_game();
    _write_journal();
}

void SessionLogger::increment(std::string_view key, long long amount) {
    if (!active) return;
    try {
        long long& value = metrics[key];
        value = saturating_add(value, amount);
    } catch (...) {
    }
    _write_journal();
}

void SessionLogger::set_metric(std::string_view key, long long value) {
    if (!active) return;
    try {
        metrics.set(key, value);
    } catch (...) {
    }
    _write_journal();
}

void SessionLogger::set_metadata(std::string_view key, std::string_view value) {
    if (!active) return;
    try {
        metadata.set(key, std::string(value));
    } catch (...) {
    }
}

void SessionLogger::finish(std::string_view status) {
    if (!active || !started_at) return;
    try {
        const LocalDateTime ended_at = _now();
        _pending.push_back(_build_row(status, ended_at));
        // The journal holds the finished row until it is in the log: a program killed
        // in between has it written at the next start (once: a row already there is not
        // written again), never a "stopped" row beside it.
        if (_journal) _journal->write(_pending.back());
    } catch (...) {
        // Could not even build the row (out of memory); the session ends all the same.
    }
    _end_session();
    try {
        if (_pending.empty()) return;
        if (_write_pending()) {
            // The row is in the log: the game in play is over.
            _clear_journal();
            _rows_written();
        } else {
            _note("session log: could not save the session row yet (" +
                  std::to_string(_pending.size()) + " waiting)");
        }
    } catch (...) {
    }
}

void SessionLogger::set_after_rows_written(std::function<void()> hook) {
    _after_rows_written = std::move(hook);
}

void SessionLogger::set_journal(std::shared_ptr<SessionJournal> journal) {
    _journal = std::move(journal);
    if (active) _write_journal();
}

void SessionLogger::_write_journal() const {
    if (!_journal || !active || !started_at) return;
    try {
        _journal->write(_build_row(SESSION_STOPPED, _now()));
    } catch (...) {
    }
}

void SessionLogger::_clear_journal() const {
    if (!_journal) return;
    try {
        _journal->clear();
    } catch (...) {
    }
}

std::size_t SessionLogger::pending_rows() const { return _pending.size(); }

fs::path SessionLogger::log_file() const {
    try {
        return log_dir / session_log_file_name(game_key);
    } catch (...) {
        return {};
    }
}

std::string SessionLogger::csv_header_line() {
    return session_log_header_line();
}


LocalDateTime SessionLogger::_now() const {
    if (_wall_clock) {
        try {
            return _wall_clock();
        } catch (...) {
        }
    }
    return local_now();
}

std::string SessionLogger::_build_row(std::string_view status, const LocalDateTime& ended_at) const {
    std::vector<std::string> fields;
    fields.reserve(SESSION_LOG_COLUMNS.size());
    fields.push_back(game_key);
    fields.emplace_back(status);
    fields.push_back(to_iso_string(*started_at));
    fields.push_back(to_iso_string(ended_at));
    fields.push_back(std::to_string(whole_seconds_between(*started_at, ended_at)));
    const std::string* language = metadata.find("language");
    fields.push_back(language ? *language : std::string("ko"));
    for (const std::string_view key : SESSION_COUNTERS) {
        const long long* value = metrics.find(key);
        fields.push_back(std::to_string(value ? *value : 0));
    }
    return boramsol::csv_line(fields);
}

void SessionLogger::_end_session() {
    active = false;
    started_at.reset();
    metrics.clear();
    metadata.clear();
}

bool SessionLogger::_write_pending() {
    std::string lines;
    for (const std::string& row : _pending) lines += row;
    const std::string header = csv_header_line();

    const fs::path primary = log_file();
    make_folder(log_dir);  // it may have gone since the session started
    // The journal beside the log appends its game's row so that a program killed on
    // the way leaves it there once.
    if (_journal ? _journal->append_to_log(primary, header, lines) : append_whole_lines(primary, header, lines)) {
        _pending.clear();
        return true;
    }

    std::optional<fs::path> fallback_folder;
    if (_fallback_dir) {
        try {
            fallback_folder = _fallback_dir();
        } catch (...) {
        }
    }
    if (!fallback_folder || fallback_folder->empty()) return false;
    make_folder(*fallback_folder);
    const fs::path fallback = *fallback_folder / primary.filename();
    if (fallback == primary || !append_whole_lines(fallback, header, lines)) return false;

    _pending.clear();
    _note("session log: " + printable(primary) + " not writable; saved to " + printable(fallback));
    return true;
}

void SessionLogger::_note(const std::string& line) const {
    if (!_error_stream) return;
    try {
        *_error_stream << line << '\n';
        _error_stream->flush();
    } catch (...) {
    }
}

void SessionLogger::_rows_written() const {
    if (!_after_rows_written) return;
    try {
        _after_rows_written();
    } catch (...) {
    }
}

void SessionLogger::_last_attempt() {
    try {
        if (_pending.empty()) return;
        if (_write_pending()) {
            _clear_journal();
            _rows_written();
            return;
        }
        const std::size_t lost = _pending.size();
        _pending.clear();
        _note("session log: " + std::to_string(lost) + (lost == 1 ? " session row" : " session rows") +
              " could not be saved and " + (lost == 1 ? "was" : "were") + " lost");
    } catch (...) {
    }
}

}  // namespace boramsol
