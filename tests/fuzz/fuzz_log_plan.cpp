// SPDX-License-Identifier: Apache-2.0
// A pass's plan from any bytes, and the same bytes as a stored record of rows: a text that reads as a snapshot reads back from its
// own text, and its plan decides every journal and copy once, never takes the
// journal of a tab whose lock is held nor one of the tab's own, and, its notes kept,
// never takes a game twice: the journals it took or dropped, written again by their
// tabs, are dropped by the pass after.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/log_plan.h"
#include "tests/fuzz/fuzz_support.h"

using namespace boramsol;
using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes as a stored record of rows: one taken in ends in a line end
    // unless it says it lost it, and holds no byte a row of the log cannot hold.
    const LogRecordCheck check = check_log_record(text);
    if (check.usable) {
        if (!text.empty() && check.unended == (text.back() == '\n')) fail("a record's line end misread", text);
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') fail("a record with a control byte taken in", text);
    }
    // The same bytes cut in two as two stored records: joined into a file, whole rows
    // of the log again, one header at most and at its start, its last row ended.
    {
        const std::string_view halves[2] = {text.substr(0, size / 2), text.substr(size / 2)};
        std::vector<RecordSeen> seen;
        for (std::string_view half : halves) {
            const std::size_t line = half.find('\n');
            seen.push_back({half.size(), check_log_record(half), line == std::string_view::npos ? 0 : line + 1,
                            !half.empty() && half.back() == '\r'});
        }
        const std::vector<RecordJoined> joined = join_log_records(0, seen);
        std::string file;
        for (std::size_t i = 0; i < 2; ++i) {
            if (!joined[i].kept) continue;
            file += halves[i].substr(joined[i].from);
            if (joined[i].mend == RecordJoined::CR_LF) file += "\r\n";
            if (joined[i].mend == RecordJoined::LF) file += "\n";
        }
        const LogRecordCheck whole = check_log_record(file);
        if (!whole.usable || whole.unended) fail("records joined into a file that is not whole rows of the log", file);
    }
    const std::optional<PassSnapshot> read = read_pass_snapshot(text);
    if (!read) return 0;
    const PassSnapshot& s = *read;
    const std::string again = pass_snapshot_text(s);
    if (read_pass_snapshot(again) != s) fail("the snapshot does not read back from its own text", again);

    const PassPlan plan = plan_log_pass(s);
    const std::string plan_text = pass_plan_text(plan);
    if (plan.journals.size() != s.journals.size() || plan.copies.size() != s.copies.size())
        fail("not every journal and copy decided once", plan_text);
    if (plan_log_pass(s) != plan) fail("the plan of one snapshot differs from one call to the next", plan_text);

    PassSnapshot next = s;
    next.journals.clear();
    for (const auto& [tab, note] : plan.notes) {
        if (note.partial == "*") next.notes[tab].partial = "taken";
    }
    for (std::size_t i = 0; i < s.journals.size(); ++i) {
        const JournalSeen& j = s.journals[i];
        const JournalStep step = plan.journals[i];
        if (step != JournalStep::TAKE) {
            if (step == JournalStep::DROP && j.usable && j.tab != s.me) next.journals.push_back(j);
            continue;
        }
        if (j.tab == s.me) fail("the tab's own journal taken", plan_text);
        if (!j.usable) fail("an unusable journal taken", plan_text);
        if (s.locks == LockAnswer::HELD && s.held.count(j.tab)) fail("a live tab's journal taken", plan_text);
        const auto note = plan.notes.find(j.tab);
        if (note == plan.notes.end() || note->second.partial != "*" || note->second.seq != j.seq + 1)
            fail("a taken journal not noted", plan_text);
        next.journals.push_back(j);
    }
    next.notes = plan.notes;
    for (auto& [tab, note] : next.notes)
        if (note.partial == "*") note.partial = "taken";
    next.copies.clear();
    next.now_ms = s.now_ms;  // at once, before anything could be forgotten
    const PassPlan after = plan_log_pass(next);
    for (std::size_t i = 0; i < next.journals.size(); ++i) {
        if (after.journals[i] == JournalStep::TAKE) fail("a game's journal taken twice", pass_snapshot_text(next));
    }
    return 0;
}
