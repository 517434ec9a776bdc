// SPDX-License-Identifier: Apache-2.0
// Everything the page calls of the browser build's game (the functions it finds on
// Module as _boramsol_*; cmake/WebSite.cmake lists them for the linker): the page
// going away or coming back, the practice log's file, its view, the report that the
// view sends, the note on whether the browser keeps the log, and the merge rule, the
// pass's plan and the rules that join the file's records that the storage's JavaScript
// (platform/web_storage.js) uses.

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/language.h"
#include "platform/web_page.h"
#include "report/session_report.h"
#include "session/log_merge.h"
#include "session/log_plan.h"
#include "session/shared_session_logger.h"
#include "web/web_entry.h"

// What the page's start menu asks of the game for its practice log buttons. They
// run between frames, while the frame loop sleeps.
extern "C" {

// The page is going away (pagehide): the open session is finished as "stopped"
// and its row saved, as when a desktop window is closed.
EMSCRIPTEN_KEEPALIVE void boramsol_page_closing() {
    try {
        if (boramsol::page_closing_action()) boramsol::page_closing_action()();
    } catch (...) {
    }
}

// The page is shown again from the browser's back-forward cache (pageshow with
// persisted): a game that was in play goes back to the menu.
EMSCRIPTEN_KEEPALIVE void boramsol_page_restored() {
    try {
        if (boramsol::page_restored_action()) boramsol::page_restored_action()();
    } catch (...) {
    }
}

// The practice log's file in the virtual file system, for the page to read and
// offer as a download; the same folder and name the game writes to.
EMSCRIPTEN_KEEPALIVE const char* boramsol_practice_log_file() {
    static const std::string path = [] {
        try {
            return (boramsol::SessionLogger::default_options().log_dir /
                    std::string(boramsol::SESSION_LOG_FILE_NAME))
                .generic_string();
        } catch (...) {
            return std::string();
        }
    }();
    return path.c_str();
}

}  // extern "C"

namespace {

// A text for the page in a buffer it frees (Module._free); null when even that
// cannot be had.
char* page_text(const std::string& text) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// The log the view is reading or has read; none before the view first opens.
std::unique_ptr<boramsol::PracticeLogReading>& practice_reading() {
    static std::unique_ptr<boramsol::PracticeLogReading> reading;
    return reading;
}

// Starts reading the log file anew; false when there is no file or it is empty.
bool begin_practice_reading() {
    practice_reading().reset();
    // In one read: a stream taken a character at a time is slow in the browser build.
    std::FILE* file = std::fopen(boramsol_practice_log_file(), "rb");
    if (!file) return false;
    std::string text;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        text.resize(static_cast<std::size_t>(size));
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text.empty()) return false;
    practice_reading() = std::make_unique<boramsol::PracticeLogReading>(
        std::move(text), std::filesystem::path(std::string(boramsol::SESSION_LOG_FILE_NAME)));
    return true;
}

// The log read to its end: the one the view read, else the file as it is now.
const boramsol::SessionReport* practice_report() {
    if (!practice_reading() && !begin_practice_reading()) return nullptr;
    while (!practice_reading()->read(static_cast<std::size_t>(-1))) {
    }
    return &practice_reading()->report();
}

}  // namespace

extern "C" {

// The view of the practice log opens in steps, so that a long log never holds up
// the page: begin (1 when the file has bytes, 0 when there is none or it is empty),
// read a piece at a time (1 once all is read), then the view's HTML and, on
// demand, the further pages of its list.
EMSCRIPTEN_KEEPALIVE int boramsol_practice_view_begin() {
    try {
        return begin_practice_reading() ? 1 : 0;
    } catch (...) {
        practice_reading().reset();
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE int boramsol_practice_view_read(int budget) {
    try {
        if (!practice_reading()) return 1;
        return practice_reading()->read(budget > 0 ? static_cast<std::size_t>(budget) : 1) ? 1 : 0;
    } catch (...) {
        practice_reading().reset();
        return 1;
    }
}

// The practice log's cards, chart and first page of games as HTML (read to its end
// first), "" when it holds no line; null when even that cannot be had.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_view_html() {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            html = boramsol::render_practice_view_html(*report);
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

// The page of the view's list that begins at row `first`.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_view_more(int first) {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report(); report && first >= 0)
            html = boramsol::render_practice_view_page(*report, static_cast<std::size_t>(first));
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

// What the view's "보내기" sends: the caregivers' report page of the log, as
// boramsol-report makes it, its file name and a short text for the family.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_report_html() {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            html = boramsol::render_report_html(*report, boramsol::local_now(),
                                                boramsol::ReportFiles::Unnamed);
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

EMSCRIPTEN_KEEPALIVE const char* boramsol_practice_report_file() {
    static const std::string name(boramsol::REPORT_FILE_NAME);
    return name.c_str();
}

EMSCRIPTEN_KEEPALIVE char* boramsol_practice_share_text() {
    std::string text;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            text = boramsol::render_share_text(*report, boramsol::local_now());
    } catch (...) {
        text.clear();
    }
    return page_text(text);
}

}  // extern "C"

// The merge rule for the storage's JavaScript: `stored` with the rows of `copy` it
// lacks, `known` < 0 for a copy of unknown origin. The result is in a buffer the
// caller frees (its size in *merged_size); null when it cannot be had. Only that
// JavaScript calls it, so the linker is not told of it: it comes with this file,
// which the page's functions above bring in.
extern "C" EMSCRIPTEN_KEEPALIVE char* boramsol_merge_log(const char* stored, std::size_t stored_size,
                                                         const char* copy, std::size_t copy_size, int known,
                                                         std::size_t* merged_size) {
    try {
        std::optional<std::size_t> from;
        if (known >= 0) from = static_cast<std::size_t>(known);
        const std::string merged = boramsol::merge_log(std::string_view(stored, stored_size),
                                                       std::string_view(copy, copy_size), from);
        char* buffer = static_cast<char*>(std::malloc(merged.size() + 1));
        if (!buffer) return nullptr;
        std::memcpy(buffer, merged.data(), merged.size());
        if (merged_size) *merged_size = merged.size();
        return buffer;
    } catch (...) {
        return nullptr;
    }
}

// One pass's plan for the storage's JavaScript (session/log_plan): the snapshot's
// text in, the plan's text out, in a buffer the caller frees; null for a snapshot
// that does not read as one or when the plan cannot be had.
extern "C" EMSCRIPTEN_KEEPALIVE char* boramsol_plan_log_pass(const char* snapshot, std::size_t size) {
    try {
        const std::optional<boramsol::PassSnapshot> read =
            boramsol::read_pass_snapshot(std::string_view(snapshot, size));
        if (!read) return nullptr;
        const std::string plan = boramsol::pass_plan_text(boramsol::plan_log_pass(*read));
        char* buffer = static_cast<char*>(std::malloc(plan.size() + 1));
        if (!buffer) return nullptr;
        std::memcpy(buffer, plan.c_str(), plan.size() + 1);
        return buffer;
    } catch (...) {
        return nullptr;
    }
}

// Checks `count` stored records for the storage's JavaScript, their bytes one after
// another in `bytes` and their sizes in `sizes`: out[i] is 0 for a record that is
// not whole rows of this log, else 1, plus 2 when it begins with the header line and
// 4 when its last row has no line end.
extern "C" EMSCRIPTEN_KEEPALIVE void boramsol_check_log_records(const char* bytes, const std::uint32_t* sizes,
                                                                std::uint32_t count, std::uint8_t* out) {
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const boramsol::LogRecordCheck check = boramsol::check_log_record(std::string_view(bytes + at, sizes[i]));
        at += sizes[i];
        out[i] = static_cast<std::uint8_t>((check.usable ? 1 : 0) | (check.headed ? 2 : 0) | (check.unended ? 4 : 0));
    }
}

// How `count` checked records make up the page's file for the storage's JavaScript
// (session/log_plan), after the file's first `before` bytes: each record's size, its
// check as boramsol_check_log_records gives it and its first line's size in; out, for
// each, the byte its bytes go in from (from[i]) and joined[i]: 0 left out, else 1,
// plus 2 when CR LF follows it or 4 when LF does. A check with 8 added: its last
// byte is a CR.
extern "C" EMSCRIPTEN_KEEPALIVE void boramsol_join_log_records(double before, const std::uint32_t* sizes,
                                                               const std::uint8_t* checks,
                                                               const std::uint32_t* header_sizes, std::uint32_t count,
                                                               std::uint32_t* from, std::uint8_t* joined) {
    try {
        std::vector<boramsol::RecordSeen> records(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            records[i].size = sizes[i];
            records[i].check = {(checks[i] & 1) != 0, (checks[i] & 2) != 0, (checks[i] & 4) != 0};
            records[i].header_size = header_sizes[i];
            records[i].ends_in_cr = (checks[i] & 8) != 0;
        }
        const std::vector<boramsol::RecordJoined> placed =
            boramsol::join_log_records(before > 0 ? static_cast<std::size_t>(before) : 0, records);
        for (std::uint32_t i = 0; i < count; ++i) {
            from[i] = static_cast<std::uint32_t>(placed[i].from);
            const boramsol::RecordJoined::Mend mend = placed[i].mend;
            joined[i] = static_cast<std::uint8_t>((placed[i].kept ? 1 : 0) |
                                                  (mend == boramsol::RecordJoined::CR_LF ? 2
                                                   : mend == boramsol::RecordJoined::LF  ? 4
                                                                                         : 0));
        }
    } catch (...) {
        for (std::uint32_t i = 0; i < count; ++i) joined[i] = 0xff;  // not joined: the caller fails
    }
}

// The rows a pass adds for the storage's JavaScript (session/log_plan): -1 no record
// is put, -2 the header line goes before them, else the byte the record's bytes begin at.
extern "C" EMSCRIPTEN_KEEPALIVE double boramsol_add_log_rows(double file_size, double rows_size, int headed,
                                                             double header_size) {
    const auto size = [](double n) { return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0}; };
    const boramsol::RowsAdded added =
        boramsol::add_log_rows(size(file_size), size(rows_size), headed != 0, size(header_size));
    if (!added.put) return -1;
    if (added.header_first) return -2;
    return static_cast<double>(added.from);
}

// How often a tab of the storage's JavaScript beats (the plan judges by it).
extern "C" EMSCRIPTEN_KEEPALIVE int boramsol_log_beat_ms() { return static_cast<int>(boramsol::LOG_BEAT_MS); }

// What the page's menu says beside the practice log's buttons: "" while the log is
// kept, else the texts (one paragraph each, separated by a line feed).
extern "C" EMSCRIPTEN_KEEPALIVE const char* boramsol_practice_log_status() {
    static std::string text;
    try {
        const boramsol::BrowserLogStatus status = boramsol::browser_log_status();
        text.clear();
        if (status.not_kept) text.append(boramsol::LOG_NOT_KEPT_TEXT);
        if (status.set_aside_untold) {
            if (!text.empty()) text.push_back('\n');
            text.append(boramsol::LOG_SET_ASIDE_TEXT);
        }
    } catch (...) {
        text.clear();
    }
    return text.c_str();
}

// The player has seen the menu's note about what was set aside: it is not said again.
extern "C" EMSCRIPTEN_KEEPALIVE void boramsol_practice_log_status_told() { boramsol::browser_log_status_told(); }

#endif
