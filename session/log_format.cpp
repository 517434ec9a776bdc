// SPDX-License-Identifier: Apache-2.0
#include "session/log_format.h"

#include <vector>

#include "session/csv.h"

namespace boramsol {

std::string session_log_header_line() {
    return csv_line(std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()));
}

std::string session_log_line(const SessionRecord& r) {
    return csv_line({r.game, std::string(r.completed ? SESSION_COMPLETED : SESSION_STOPPED),
                     to_iso_string(r.started_at), to_iso_string(r.ended_at), std::to_string(r.duration_seconds),
                     r.language, std::to_string(r.levels_cleared), std::to_string(r.correct_actions),
                     std::to_string(r.wrong_actions), std::to_string(r.hints_used), std::to_string(r.restarts),
                     std::to_string(r.score)});
}

namespace {

bool digits(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 20) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool time_text(std::string_view t) noexcept {
    if (t.size() != 19) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == 'T' : (i == 13 || i == 16) ? c == ':'
                                                                                                   : (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool game_key_text(std::string_view key) noexcept {
    if (key.empty() || key.size() > 64) return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

bool reads_as_session_row(std::string_view line, std::string_view game_key) noexcept {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    // Split at the commas into a fixed array, by plain indexing: the browser checks
    // every stored row at start-up, and an allocation or a call that may throw a row
    // (each with its unwinding, through JavaScript there) costs it most of that time.
    std::array<std::string_view, SESSION_LOG_COLUMNS.size()> fields{};
    std::size_t count = 0;
    const char* const text = line.data();
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && text[i] != ',') continue;
        if (count == fields.size()) return false;
        fields[count++] = std::string_view(text + begin, i - begin);
        begin = i + 1;
    }
    if (count != fields.size()) return false;
    if (game_key.empty() ? !game_key_text(fields[0]) : fields[0] != game_key) return false;
    if (fields[1].empty() || fields[1].size() > 32) return false;
    for (const char c : fields[1])
        if (c < 'a' || c > 'z') return false;
    if (!time_text(fields[2]) || !time_text(fields[3]) || !digits(fields[4])) return false;
    if (fields[5].empty() || fields[5].size() > 16) return false;
    for (const char c : fields[5])
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
    for (std::size_t i = 6; i < fields.size(); ++i)
        if (!digits(fields[i])) return false;
    return true;
}

bool reads_as_header_line(std::string_view line) noexcept {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < SESSION_LOG_COLUMNS.size(); ++i) {
        if (i > 0) {
            if (at >= line.size() || line[at] != ',') return false;
            ++at;
        }
        const std::string_view name = SESSION_LOG_COLUMNS[i];
        if (line.size() - at < name.size() || std::string_view(line.data() + at, name.size()) != name) return false;
        at += name.size();
    }
    return at == line.size();
}

}  // namespace boramsol
