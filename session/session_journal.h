// SPDX-License-Identifier: Apache-2.0
#pragma once
// The journal of the game in play: while a session runs, the row it would get if it
// stopped now is kept in a place that outlives the program, rewritten after every
// answer, so that a game cut short by a killed process, a power cut or a browser
// that ends a hidden page is written as "stopped" at the next start, with its counts
// so far and its last time. A session that finishes normally clears its journal.
//
// The desktop program keeps it in a file beside the log (FileSessionJournal); the
// browser build in the page's storage, beside the stored log.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "session/log_format.h"

namespace boramsol {

class SessionJournal {
public:
    virtual ~SessionJournal() = default;
    // The running session's row as it would be written if it stopped now, one whole
    // CSV line with its line end (and, once it has finished, its own row until that is
    // in the log). Never throws.
    virtual void write(std::string_view stopped_row) = 0;
    // The session's row is in the log (or the session ended without one). Never throws.
    virtual void clear() = 0;
    // A new game begins; what is written from now on is its row. Never throws.
    virtual void begin_game() {}
    // Appends finished rows to the log file `file` (as append_whole_lines). A journal
    // that knows the file appends so that a program killed at any moment leaves its
    // game in the log exactly once. Never throws.
    virtual bool append_to_log(const std::filesystem::path& file, std::string_view header_if_new,
                               std::string_view lines);
};

// reads_as_session_row (session/log_format) tells a journal's row from a foreign line.

// The desktop journal: "LOG.ID.journal" beside the log file LOG, one per running
// program (ID is new each run), held by the program through "LOG.ID.lock" (a lock the
// system lets go when the process ends, however it ends). Written beside itself and
// then given its name, so a journal is always whole. It names its game by an id of
// the game's own, new with every game.
//
// Its rows go into the log with the programs taking turns on the log's folder, each
// noting first, in "LOG.appending", the journal and game the write is for, the
// offset where it lands and its bytes; once they are in, the journal is removed, then
// the note. A note found by the next program to take its turn is the last one's, killed
// on the way, and nobody has written since: the bytes at its offset say whether its
// rows went in, and a journal whose rows did is removed. So a journal that is still
// there after that is a game whose row is not in the log, and the log's twelve
// columns stay as they are.
class FileSessionJournal final : public SessionJournal {
public:
    explicit FileSessionJournal(std::filesystem::path log_file);
    ~FileSessionJournal() override;
    FileSessionJournal(const FileSessionJournal&) = delete;
    FileSessionJournal& operator=(const FileSessionJournal&) = delete;

    void write(std::string_view stopped_row) override;
    void clear() override;
    void begin_game() override;
    bool append_to_log(const std::filesystem::path& file, std::string_view header_if_new,
                       std::string_view lines) override;

    const std::filesystem::path& path() const { return _journal; }
    const std::string& game_id() const { return _game_id; }

private:
    struct Lock;
    std::filesystem::path _log_file;
    std::filesystem::path _journal;
    std::filesystem::path _lock_file;
    std::string _id;
    std::string _game_id;
    std::unique_ptr<Lock> _lock;
};

// What recover_file_journals found.
struct JournalRecovery {
    std::size_t rows_written = 0;     // stopped rows appended to the log
    std::size_t set_aside = 0;        // journals that did not read as a row, renamed "*.unreadable-N"
    std::size_t still_running = 0;    // journals of programs that still run, left alone
    std::size_t files_removed = 0;    // lock files, half-written journals and logs of programs gone
};

// Turns every journal beside `log_file` whose program no longer runs into its
// stopped row, appended to the log (with `header_if_new` when the log is new), and
// removes it; exactly once, also when two programs start at the same moment or one
// is killed half-way through this (a game already in the log is not written again;
// two games with the same row are two rows). A journal of an earlier build, which
// names no game, is not written when its row is a line of the log already.
// A journal that does not read as a row of `game_key` is set aside under a name of
// its own, never removed. The lock files, half-written journals ("*.journal.new") and
// unnamed new logs (".LOG.PID.N.new") of programs that no longer run are removed.
// Never throws.
JournalRecovery recover_file_journals(const std::filesystem::path& log_file, std::string_view game_key,
                                      std::string_view header_if_new);

// Runs `work` during this program's turn on the log folder `folder` (the turn the
// journals take to append to the log there), so that programs changing a file of the
// folder do so one after another. The folder must exist. False, without running
// `work`, when no turn can be had; else what `work` returns (false when it throws).
bool during_folder_turn(const std::filesystem::path& folder, const std::function<bool()>& work) noexcept;

// Replaces `file` with `bytes` whole: written beside it, flushed to the disk, then
// given its name, so that a reader finds the old bytes or the new ones, never a part.
// False on any failure, with nothing of its own left behind. Never throws.
bool replace_file_durably(const std::filesystem::path& file, std::string_view bytes) noexcept;

}  // namespace boramsol
