// SPDX-License-Identifier: Apache-2.0
#include "report/log_loading.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "content/file_names.h"
#include "content/program_folders.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// How many times each row was taken so far, when several files are read together.
using RowCounts = std::unordered_map<std::string, std::size_t>;

// Adds a log text's rows. Within one file every row is a game of its own, identical
// ones too (two games left within the same second); a row that another file holds
// as well is the same game copied to both folders, so a row counts as often as the
// file that holds it most often has it.
void add_log_text(SessionReport& report, RowCounts* taken, std::string_view text) {
    ParsedLog log = parse_session_log(text);
    report.skipped_lines += log.skipped_lines;
    if (taken == nullptr) {
        report.rows.insert(report.rows.end(), std::make_move_iterator(log.rows.begin()),
                           std::make_move_iterator(log.rows.end()));
        return;
    }
    RowCounts here;
    for (SessionRecord& row : log.rows) {
        std::string line = session_log_line(row);
        const std::size_t nth = ++here[line];
        std::size_t& before = (*taken)[std::move(line)];
        if (nth <= before) continue;
        before = nth;
        report.rows.push_back(std::move(row));
    }
}

}  // namespace

void sort_newest_first(std::vector<SessionRecord>& rows) {
    // Keys worked out once, and the rows moved in place: a long log has many.
    struct Key {
        long long started, ended;
        std::size_t index;
    };
    std::vector<Key> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys[i] = {seconds_since_epoch(rows[i].started_at), seconds_since_epoch(rows[i].ended_at), i};
    const auto newer = [](const Key& a, const Key& b) {
        if (a.started != b.started) return a.started > b.started;
        if (a.ended != b.ended) return a.ended > b.ended;
        return a.index < b.index;
    };
    const auto same_time = [](const Key& a, const Key& b) { return a.started == b.started && a.ended == b.ended; };
    // A log is written in the order games end, so it is most often oldest first
    // already: turned round, with rows of the same times kept in the file's order.
    const bool oldest_first = std::is_sorted(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.started != b.started ? a.started < b.started : a.ended < b.ended;
    });
    if (oldest_first) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(keys.begin(), keys.end());
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t j = i + 1;
            while (j < keys.size() && same_time(keys[i], keys[j])) ++j;
            std::reverse(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
        return;
    }
    std::sort(keys.begin(), keys.end(), newer);
    // Row keys[i].index goes to place i: follow each cycle of that order once.
    std::vector<bool> placed(rows.size(), false);
    for (std::size_t start = 0; start < rows.size(); ++start) {
        if (placed[start]) continue;
        std::size_t at = start;
        SessionRecord held = std::move(rows[start]);
        while (true) {
            placed[at] = true;
            const std::size_t from = keys[at].index;
            if (from == start) {
                rows[at] = std::move(held);
                break;
            }
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}

SessionReport load_session_logs(const std::vector<fs::path>& files) {
    SessionReport report;
    RowCounts taken;
    for (const fs::path& file : files) {
        report.looked_at.push_back(file);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        report.found.push_back(file);
        add_log_text(report, files.size() > 1 ? &taken : nullptr, text);
    }
    sort_newest_first(report.rows);
    return report;
}

SessionReport merge_session_logs(const std::vector<std::string_view>& texts) {
    SessionReport report;
    RowCounts taken;
    for (const std::string_view text : texts) add_log_text(report, texts.size() > 1 ? &taken : nullptr, text);
    sort_newest_first(report.rows);
    return report;
}

PracticeLogReading::PracticeLogReading(std::string text, const fs::path& name)
    : _text(std::move(text)), _reader(_text) {
    _log.rows.reserve(_text.size() / 96);  // a row the game writes is 90 to 100 bytes
    _report.looked_at.push_back(name);
    _report.found.push_back(name);
}

bool PracticeLogReading::read(std::size_t budget) {
    if (_done) return true;
    // The sort is a step of its own, after the last piece, so that no one step is long.
    if (!_parsed) {
        _parsed = _reader.read(_log, budget);
        return false;
    }
    _report.rows = std::move(_log.rows);
    _report.skipped_lines = _log.skipped_lines;
    sort_newest_first(_report.rows);
    _done = true;
    // The rows hold their own texts: the file's bytes are no longer needed.
    _reader = SessionLogReader({});
    std::string().swap(_text);
    return true;
}

std::vector<fs::path> default_log_files() {
    std::vector<fs::path> files;
    try {
        files.push_back(resource_folder() / SESSION_LOG_FOLDER / SESSION_LOG_FILE_NAME);
    } catch (...) {
        files.push_back(fs::path(SESSION_LOG_FOLDER) / SESSION_LOG_FILE_NAME);
    }
    if (std::optional<fs::path> data = user_data_folder()) {
        fs::path fallback = *data / SESSION_LOG_FOLDER / SESSION_LOG_FILE_NAME;
        std::error_code ec;
        const bool same = fs::exists(fallback, ec) && fs::equivalent(fallback, files.front(), ec);
        if (!same) files.push_back(std::move(fallback));
    }
    return files;
}

}  // namespace boramsol
