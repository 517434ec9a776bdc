// SPDX-License-Identifier: Apache-2.0
#pragma once
// What one browser tab's pass over the shared practice log decides, as one pure
// function: which games in play (journals) of other tabs become rows, which rows of
// the copies other tabs left and of the tab's own are stored, what the tabs' record
// says afterwards, and which tabs it must ask after (session/log_merge joins the
// bytes; platform/web_storage.js reads the storage, asks this, and writes).
//
// A game's id is its tab and the number of the save that stores its row: a tab
// saves once for every row its game writes, so its save N holds its Nth row, its
// copy "SEQ" holds the rows of its saves up to SEQ not stored yet, and its journal
// written after save N is the game that save N + 1 stores. The tabs' record notes,
// for every tab, the save up to which its rows are stored (by itself or by another
// tab that took its copy or its journal), so that no game is stored twice.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace boramsol {

// How often an open tab beats (writes the time into its heartbeat), and how many
// beats it may miss (a hidden tab's timers run about once a minute) before a tab
// without Web Locks counts as gone.
inline constexpr std::int64_t LOG_BEAT_MS = 15000;
inline constexpr std::int64_t LOG_BEATS_MISSED = 20;
// A tab that never beat (an earlier build's) counts as gone when what it left is this old.
inline constexpr std::int64_t LOG_UNBEATEN_GONE_MS = 6 * 3600 * 1000LL;
// What was taken of a tab is forgotten an hour after, once the tab is gone and
// nothing of it is left; a note of a taken journal waits a month for the real row.
inline constexpr std::int64_t LOG_NOTE_KEPT_MS = 3600 * 1000LL;
inline constexpr std::int64_t LOG_PARTIAL_KEPT_MS = 30 * 24 * 3600 * 1000LL;

// One tab's entry in the tabs' record.
struct TabNote {
    std::int64_t seq = 0;    // its saves up to this one are stored
    std::int64_t at_ms = 0;  // when that was noted
    bool beats = false;      // the tab keeps a heartbeat
    std::string partial;     // the record of the row made from its journal ("" none)
    bool operator==(const TabNote&) const = default;
};

struct JournalSeen {
    std::string tab;
    std::int64_t seq = 0;  // the tab's saves when it was written: the game is save seq + 1
    std::int64_t at_ms = 0;
    bool beats = false;
    bool usable = true;  // its row reads as a row of a log of this folder
    bool operator==(const JournalSeen&) const = default;
};

struct CopySeen {
    std::string tab;
    std::int64_t seq = 0;
    bool operator==(const CopySeen&) const = default;
};

// What the tab knows of the other tabs' lives.
enum class LockAnswer {
    NONE,      // no Web Locks, or a query that did not answer: the heartbeats decide
    HELD,      // the locks held just now, in `held`
    UNASKED,   // Web Locks are there, not asked yet: a tab it cannot judge otherwise is asked after
};

struct PassSnapshot {
    std::int64_t now_ms = 0;
    std::string me;
    std::int64_t my_seq = 0;     // the tab's saves so far
    std::int64_t my_stored = 0;  // the save up to which the tab's own file holds what is stored of it
    bool my_beats = false;
    LockAnswer locks = LockAnswer::NONE;
    std::set<std::string> held;                  // tabs whose lock is held
    std::map<std::string, std::int64_t> beats;   // heartbeats: the time each tab last beat
    std::map<std::string, TabNote> notes;        // the tabs' record
    std::vector<JournalSeen> journals;           // other tabs' games in play, and the tab's own
    std::vector<CopySeen> copies;                // this build's copies of other tabs
    bool operator==(const PassSnapshot&) const = default;
};

// Which of a tab's rows not stored by itself go in: all of them, none, or the last `last`.
struct RowsTaken {
    enum Kind { NONE, ALL, LAST } kind = NONE;
    std::int64_t last = 0;
    bool replace = false;  // the row made from the tab's journal goes: this is its real row
    bool operator==(const RowsTaken&) const = default;
};

enum class JournalStep { WAIT, DROP, TAKE };

struct PassPlan {
    std::vector<JournalStep> journals;  // one for each journal, in order
    std::vector<RowsTaken> copies;      // one for each copy, in order
    RowsTaken mine;
    std::map<std::string, TabNote> notes;  // the tabs' record after the pass; the partial
                                           // "*": the record the taken journal's row goes in
    std::vector<std::string> ask;          // tabs to ask the locks after, then pass again
    bool rewritten = false;                // a row was replaced: every tab reads the file anew
    bool operator==(const PassPlan&) const = default;
};

// Whether `tab` is gone: yes, no, or not known until the locks are asked.
std::optional<bool> log_tab_gone(const PassSnapshot& snapshot, const std::string& tab, std::int64_t left_at_ms,
                                 bool left_beats);

PassPlan plan_log_pass(const PassSnapshot& snapshot);

// What a stored record of rows is: bytes of whole rows of this log (the header line
// may come first; the last row may have lost its line end, which the file then gets
// where it is assembled), or not (usable false: it is set aside, never taken in).
struct LogRecordCheck {
    bool usable = false;
    bool headed = false;   // it begins with the header line (kept only at the file's start)
    bool unended = false;  // its last line has no line end
    bool operator==(const LogRecordCheck&) const = default;
};
LogRecordCheck check_log_record(std::string_view bytes) noexcept;

// How the stored records of rows make up the page's file, in their order, after the
// `before` bytes of the file that come first: a record that is not whole rows of this
// log is left out (it is set aside); a header line is kept only at the file's very
// start; a last row that lost its line end gets it back (CR LF, or LF after its CR),
// so that no row is glued to it.
struct RecordSeen {
    std::size_t size = 0;
    LogRecordCheck check;
    std::size_t header_size = 0;  // its first line's bytes, line end included (0: it has none)
    bool ends_in_cr = false;      // its last byte is a CR
};
struct RecordJoined {
    enum Mend { NONE, CR_LF, LF };
    bool kept = false;
    std::size_t from = 0;  // its bytes from this one on go into the file
    Mend mend = NONE;      // what follows them
    bool operator==(const RecordJoined&) const = default;
};
std::vector<RecordJoined> join_log_records(std::size_t before, const std::vector<RecordSeen>& records);

// The rows a pass adds to a file of `file_size` bytes in a record of its own (`headed`:
// they begin with the header line, `header_size` bytes with its line end): an empty
// file begins with the header line, theirs or one put before them; a header line they
// bring to a file that has one goes, and rows that were only that line put no record.
struct RowsAdded {
    bool put = true;
    bool header_first = false;  // the header line goes before them
    std::size_t from = 0;       // their bytes from this one on are the record's
    bool operator==(const RowsAdded&) const = default;
};
RowsAdded add_log_rows(std::size_t file_size, std::size_t rows_size, bool headed, std::size_t header_size);

// The snapshot and plan as the storage's JavaScript hands them over: one line each
// ("now MS", "me TAB SEQ STORED BEATS", "locks none|held|unasked", "held TAB",
// "beat TAB MS", "note TAB SEQ AT BEATS PARTIAL|-", "journal TAB SEQ AT BEATS USABLE",
// "copy TAB SEQ"; the plan: "journal wait|drop|take", "copy|mine none|all|last N
// [replace]", "note ...", "ask TAB", "rewritten 0|1"). Names are single words (the
// JavaScript encodes them). nullopt for a text that does not read so.
std::optional<PassSnapshot> read_pass_snapshot(std::string_view text);
std::string pass_snapshot_text(const PassSnapshot& snapshot);
std::string pass_plan_text(const PassPlan& plan);

}  // namespace boramsol
