// SPDX-License-Identifier: Apache-2.0
#include "session/log_plan.h"

#include "session/log_format.h"

#include <algorithm>
#include <charconv>

namespace boramsol {

namespace {

bool has_copy(const PassSnapshot& s, const std::string& tab) {
    return std::any_of(s.copies.begin(), s.copies.end(), [&](const CopySeen& c) { return c.tab == tab; });
}

bool has_journal(const PassSnapshot& s, const std::string& tab) {
    return std::any_of(s.journals.begin(), s.journals.end(), [&](const JournalSeen& j) { return j.tab == tab; });
}

RowsTaken none() { return {}; }
RowsTaken all() { return {RowsTaken::ALL, 0, false}; }
RowsTaken last(std::int64_t count, bool replace = false) {
    if (count <= 0) return {RowsTaken::NONE, 0, replace};
    return {RowsTaken::LAST, count, replace};
}

// The rows of a tab's saves up to `up_to` (those it has not stored itself) that the
// storage lacks, by its note; the note afterwards in `note`.
RowsTaken rows_of(std::optional<TabNote>& note, std::int64_t up_to, bool all_when_known) {
    if (!note) return all();
    if (!note->partial.empty()) {
        // Its journal was taken: the save that ends that game (and any after) brings
        // the real row, which replaces the one made from the journal.
        if (up_to >= note->seq) return last(up_to - note->seq + 1, true);
        return none();  // the game is still in play: its rows before it are stored
    }
    if (note->seq >= up_to) return none();
    return all_when_known ? all() : last(up_to - note->seq);
}

}  // namespace

std::optional<bool> log_tab_gone(const PassSnapshot& s, const std::string& tab, std::int64_t left_at_ms,
                                 bool left_beats) {
    if (s.locks == LockAnswer::HELD) return s.held.count(tab) == 0;
    // A lock is the only sure sign; until the locks have been asked, a tab is gone
    // only when its heartbeat says so.
    const auto beat = s.beats.find(tab);
    if (beat != s.beats.end()) {
        if (s.now_ms - beat->second > LOG_BEATS_MISSED * LOG_BEAT_MS) {
            if (s.locks == LockAnswer::UNASKED) return std::nullopt;
            return true;
        }
        return false;
    }
    if (s.locks == LockAnswer::UNASKED) return std::nullopt;
    if (left_beats) return true;  // it beat, and its heartbeat went with it
    return s.now_ms - left_at_ms > LOG_UNBEATEN_GONE_MS;
}

PassPlan plan_log_pass(const PassSnapshot& s) {
    PassPlan plan;
    plan.notes = s.notes;
    auto note_of = [&](const std::string& tab) -> std::optional<TabNote> {
        const auto found = plan.notes.find(tab);
        if (found == plan.notes.end()) return std::nullopt;
        return found->second;
    };
    std::set<std::string> asked;
    auto ask = [&](const std::string& tab) {
        if (asked.insert(tab).second) plan.ask.push_back(tab);
    };

    // Copies other tabs left behind: the rows of their saves that are not stored yet.
    // Each by the note before the pass (a tab leaves a copy for every file it wrote,
    // all of the same save).
    for (const CopySeen& copy : s.copies) {
        const auto found = s.notes.find(copy.tab);
        std::optional<TabNote> note;
        if (found != s.notes.end()) note = found->second;
        if (copy.tab == s.me) {
            plan.copies.push_back(none());
            continue;
        }
        // Nothing new: its saves up to the copy's are stored, or the game whose
        // journal was taken is still in play.
        if (note && note->seq >= copy.seq && (note->partial.empty() || copy.seq < note->seq)) {
            plan.copies.push_back(none());
            continue;
        }
        const RowsTaken rows = rows_of(note, copy.seq, false);
        plan.copies.push_back(rows);
        if (rows.replace) plan.rewritten = true;
        TabNote& after = plan.notes[copy.tab];
        if (!after.partial.empty() || after.seq < copy.seq) after = TabNote{copy.seq, s.now_ms, false, ""};
    }

    // The tab's own rows: all of them, unless another tab took some (its copy, its journal).
    {
        std::optional<TabNote> note = note_of(s.me);
        const bool taken = note && note->seq > s.my_stored;
        plan.mine = rows_of(note, s.my_seq, !taken);
        if (plan.mine.replace) plan.rewritten = true;
        const bool in_play = note && !note->partial.empty() && !plan.mine.replace;
        const bool stored_already = note && note->partial.empty() && note->seq >= s.my_seq;
        if (s.my_seq > 0 && !in_play && !stored_already)
            plan.notes[s.me] = TabNote{s.my_seq, s.now_ms, s.my_beats, ""};
    }

    // Games in play: the tab's own is done once its row is stored; another tab's
    // becomes its row once that tab is gone, unless its row came in already.
    for (const JournalSeen& j : s.journals) {
        if (!j.usable) {
            plan.journals.push_back(JournalStep::DROP);
            continue;
        }
        if (j.tab == s.me) {
            plan.journals.push_back(j.seq < s.my_seq ? JournalStep::DROP : JournalStep::WAIT);
            continue;
        }
        const std::optional<bool> gone = log_tab_gone(s, j.tab, j.at_ms, j.beats);
        if (!gone || !*gone) {
            plan.journals.push_back(JournalStep::WAIT);
            if (!gone) ask(j.tab);
            continue;
        }
        const std::optional<TabNote> note = note_of(j.tab);
        if (note && note->seq > j.seq) {
            plan.journals.push_back(JournalStep::DROP);
            continue;
        }
        plan.journals.push_back(JournalStep::TAKE);
        plan.notes[j.tab] = TabNote{j.seq + 1, s.now_ms, false, "*"};
    }

    // What was taken of tabs that are gone is forgotten once nothing of theirs can
    // come again; a tab that may live is never forgotten by age alone.
    for (auto it = plan.notes.begin(); it != plan.notes.end();) {
        const std::string& tab = it->first;
        const TabNote& note = it->second;
        bool forget = false;
        if (tab != s.me && note.partial != "*" && !has_copy(s, tab) && !has_journal(s, tab)) {
            const std::int64_t age = s.now_ms - note.at_ms;
            if (!note.partial.empty()) {
                forget = age > LOG_PARTIAL_KEPT_MS;
            } else if (age > LOG_NOTE_KEPT_MS) {
                const std::optional<bool> gone = log_tab_gone(s, tab, note.at_ms, note.beats);
                if (!gone) ask(tab);
                forget = gone.value_or(false);
            }
        }
        it = forget ? plan.notes.erase(it) : std::next(it);
    }
    return plan;
}

LogRecordCheck check_log_record(std::string_view bytes) noexcept {
    LogRecordCheck check;
    std::size_t begin = 0;
    bool first = true;
    while (begin < bytes.size()) {
        std::size_t end = begin;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string_view line(bytes.data() + begin, end - begin);
        if (end == bytes.size()) check.unended = true;
        begin = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first && reads_as_header_line(line)) {
            check.headed = true;
        } else if (!reads_as_session_row(line)) {
            return LogRecordCheck{};
        }
        first = false;
    }
    check.usable = true;
    return check;
}

std::vector<RecordJoined> join_log_records(std::size_t before, const std::vector<RecordSeen>& records) {
    std::vector<RecordJoined> joined;
    joined.reserve(records.size());
    std::size_t length = before;
    for (const RecordSeen& r : records) {
        RecordJoined j;
        if (r.check.usable) {
            j.kept = true;
            // A header line without its line end is the whole record.
            if (r.check.headed && length > 0) j.from = r.header_size ? std::min(r.header_size, r.size) : r.size;
            if (r.check.unended && j.from < r.size) j.mend = r.ends_in_cr ? RecordJoined::LF : RecordJoined::CR_LF;
            length += r.size - j.from + (j.mend == RecordJoined::CR_LF ? 2 : j.mend == RecordJoined::LF ? 1 : 0);
        }
        joined.push_back(j);
    }
    return joined;
}

RowsAdded add_log_rows(std::size_t file_size, std::size_t rows_size, bool headed, std::size_t header_size) {
    RowsAdded added;
    if (file_size == 0) {
        added.header_first = !headed;
    } else if (headed) {
        added.from = std::min(header_size, rows_size);
        added.put = added.from < rows_size;
    }
    return added;
}

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    while (begin <= line.size()) {
        const std::size_t end = std::min(line.find(' ', begin), line.size());
        words.push_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

bool number_of(std::string_view text, std::int64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc{};
}

bool flag_of(std::string_view text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

bool name_ok(std::string_view text) { return !text.empty() && text != "-" && text != "*"; }

}  // namespace

std::optional<PassSnapshot> read_pass_snapshot(std::string_view text) {
    PassSnapshot s;
    bool have_now = false, have_me = false;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        const std::vector<std::string_view> w = words_of(line);
        const std::string_view kind = w[0];
        for (std::size_t i = 1; i < w.size(); ++i)
            if (w[i].empty()) return std::nullopt;
        if (kind == "now" && w.size() == 2) {
            if (!number_of(w[1], s.now_ms)) return std::nullopt;
            have_now = true;
        } else if (kind == "me" && w.size() == 5) {
            if (!name_ok(w[1]) || !number_of(w[2], s.my_seq) || !number_of(w[3], s.my_stored) ||
                !flag_of(w[4], s.my_beats))
                return std::nullopt;
            s.me = std::string(w[1]);
            have_me = true;
        } else if (kind == "locks" && w.size() == 2) {
            if (w[1] == "none") s.locks = LockAnswer::NONE;
            else if (w[1] == "held") s.locks = LockAnswer::HELD;
            else if (w[1] == "unasked") s.locks = LockAnswer::UNASKED;
            else return std::nullopt;
        } else if (kind == "held" && w.size() == 2 && name_ok(w[1])) {
            s.held.insert(std::string(w[1]));
        } else if (kind == "beat" && w.size() == 3 && name_ok(w[1])) {
            std::int64_t at = 0;
            if (!number_of(w[2], at)) return std::nullopt;
            s.beats[std::string(w[1])] = at;
        } else if (kind == "note" && w.size() == 6 && name_ok(w[1])) {
            TabNote note;
            if (!number_of(w[2], note.seq) || !number_of(w[3], note.at_ms) || !flag_of(w[4], note.beats))
                return std::nullopt;
            if (w[5] != "-") {
                if (!name_ok(w[5])) return std::nullopt;
                note.partial = std::string(w[5]);
            }
            s.notes[std::string(w[1])] = note;
        } else if (kind == "journal" && w.size() == 6 && name_ok(w[1])) {
            JournalSeen j;
            j.tab = std::string(w[1]);
            if (!number_of(w[2], j.seq) || !number_of(w[3], j.at_ms) || !flag_of(w[4], j.beats) ||
                !flag_of(w[5], j.usable))
                return std::nullopt;
            // One journal a tab (it is stored under the tab's name).
            for (const JournalSeen& other : s.journals)
                if (other.tab == j.tab) return std::nullopt;
            s.journals.push_back(j);
        } else if (kind == "copy" && w.size() == 3 && name_ok(w[1])) {
            CopySeen c;
            c.tab = std::string(w[1]);
            if (!number_of(w[2], c.seq)) return std::nullopt;
            s.copies.push_back(c);
        } else if (!line.empty()) {
            return std::nullopt;
        }
    }
    if (!have_now || !have_me) return std::nullopt;
    return s;
}

std::string pass_snapshot_text(const PassSnapshot& s) {
    std::string out = "now " + std::to_string(s.now_ms) + "\n";
    out += "me " + s.me + " " + std::to_string(s.my_seq) + " " + std::to_string(s.my_stored) + " " +
           (s.my_beats ? "1" : "0") + "\n";
    out += std::string("locks ") +
           (s.locks == LockAnswer::HELD ? "held" : s.locks == LockAnswer::UNASKED ? "unasked" : "none") + "\n";
    for (const std::string& tab : s.held) out += "held " + tab + "\n";
    for (const auto& [tab, at] : s.beats) out += "beat " + tab + " " + std::to_string(at) + "\n";
    for (const auto& [tab, n] : s.notes)
        out += "note " + tab + " " + std::to_string(n.seq) + " " + std::to_string(n.at_ms) + " " +
               (n.beats ? "1" : "0") + " " + (n.partial.empty() ? "-" : n.partial) + "\n";
    for (const JournalSeen& j : s.journals)
        out += "journal " + j.tab + " " + std::to_string(j.seq) + " " + std::to_string(j.at_ms) + " " +
               (j.beats ? "1" : "0") + " " + (j.usable ? "1" : "0") + "\n";
    for (const CopySeen& c : s.copies) out += "copy " + c.tab + " " + std::to_string(c.seq) + "\n";
    return out;
}

namespace {

std::string rows_text(const RowsTaken& rows) {
    std::string out = rows.kind == RowsTaken::ALL    ? "all"
                      : rows.kind == RowsTaken::LAST ? "last " + std::to_string(rows.last)
                                                     : "none";
    if (rows.replace) out += " replace";
    return out;
}

}  // namespace

std::string pass_plan_text(const PassPlan& plan) {
    std::string out;
    for (JournalStep step : plan.journals)
        out += std::string("journal ") +
               (step == JournalStep::TAKE ? "take" : step == JournalStep::DROP ? "drop" : "wait") + "\n";
    for (const RowsTaken& rows : plan.copies) out += "copy " + rows_text(rows) + "\n";
    out += "mine " + rows_text(plan.mine) + "\n";
    for (const auto& [tab, n] : plan.notes)
        out += "note " + tab + " " + std::to_string(n.seq) + " " + std::to_string(n.at_ms) + " " +
               (n.beats ? "1" : "0") + " " + (n.partial.empty() ? "-" : n.partial) + "\n";
    for (const std::string& tab : plan.ask) out += "ask " + tab + "\n";
    out += std::string("rewritten ") + (plan.rewritten ? "1" : "0") + "\n";
    return out;
}

}  // namespace boramsol
