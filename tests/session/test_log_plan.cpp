// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/log_plan.h"

using namespace boramsol;

namespace {

// Checks the functions that decide, from a snapshot of what one tab can see, which log rows to
// store, and those that check and join stored records. The plan tests fill a PassSnapshot by hand,
// with the time passed in as now_ms, and compare the steps, rows and notes of plan_log_pass with
// expected values. A note's number says up to which save a tab's rows are taken. It ties the tab's
// own rows, its copies and its journal together: whichever is taken first moves the note, and the
// others then bring less or nothing.
constexpr std::int64_t NOW = 1'000'000'000'000;
constexpr std::int64_t HOUR = 3600 * 1000;
// One millisecond older than the oldest beat that still counts as alive. A beat at exactly NOW -
// LOG_BEATS_MISSED * LOG_BEAT_MS is within the limit, so the two values together pin the boundary.
constexpr std::int64_t GONE_BEAT = NOW - LOG_BEATS_MISSED * LOG_BEAT_MS - 1;

// The usual starting point: this tab is "me", it beats, and there are no locks to ask. Notes,
// beats, journals and copies are left for each test to add, so an entry that is not added means
// nothing is known of that tab.
PassSnapshot snapshot(LockAnswer locks = LockAnswer::NONE) {
    PassSnapshot s;
    s.now_ms = NOW;
    s.me = "me";
    s.my_beats = true;
    s.locks = locks;
    return s;
}

// last is the number of rows from the end and matters for LAST. replace means that the first of
// those rows takes the place of the one stored earlier from the tab's journal.
RowsTaken rows(RowsTaken::Kind kind, std::int64_t last = 0, bool replace = false) { return {kind, last, replace}; }

}  // namespace

// Whether a tab that left a journal is gone, by what the tab can know of it.
TEST(LogPlan, TabsAreJudgedGoneByTheirLockElseTheirHeartbeatNeverByAgeAlone) {
    // gone has three answers: nullopt means that the tab cannot be judged until the locks are
    // asked. The age in left_at decides only when left_beats is false and there are no locks: one
    // hour is then still alive, seven hours is gone. For a tab that did beat, a missing beat means
    // it closed, even if left_at is NOW.
    struct Case {
        const char* what;
        LockAnswer locks;
        bool held;
        std::optional<std::int64_t> beat;
        std::int64_t left_at;
        bool left_beats;
        std::optional<bool> gone;
    };
    const std::vector<Case> cases = {
        {"its lock held: alive, however old its beat", LockAnswer::HELD, true, GONE_BEAT, 0, true, false},
        {"its lock not held: gone, however fresh its beat", LockAnswer::HELD, false, NOW, NOW, true, true},
        {"no locks, a fresh beat: alive after seven hours", LockAnswer::NONE, false, NOW - 1000, NOW - 7 * HOUR, true,
         false},
        {"no locks, a beat just within the missed beats", LockAnswer::NONE, false,
         NOW - LOG_BEATS_MISSED * LOG_BEAT_MS, 0, true, false},
        {"no locks, its beat stopped", LockAnswer::NONE, false, GONE_BEAT, NOW, true, true},
        {"no locks, its beat removed as it closed", LockAnswer::NONE, false, std::nullopt, NOW, true, true},
        {"an earlier build's tab (no beat) within six hours", LockAnswer::NONE, false, std::nullopt, NOW - HOUR, false,
         false},
        {"an earlier build's tab (no beat) after seven hours", LockAnswer::NONE, false, std::nullopt,
         NOW - 7 * HOUR, false, true},
        {"locks not asked yet, a fresh beat: alive", LockAnswer::UNASKED, false, NOW, 0, true, false},
        {"locks not asked yet, its beat stopped: ask", LockAnswer::UNASKED, false, GONE_BEAT, 0, true, std::nullopt},
        {"locks not asked yet, no beat: ask", LockAnswer::UNASKED, false, std::nullopt, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        PassSnapshot s = snapshot(c.locks);
        if (c.held) s.held.insert("other");
        // A case without a beat leaves the map without an entry, which is not the same as an old
        // beat: it may also be a tab that never wrote one.
        if (c.beat) s.beats["other"] = *c.beat;
        EXPECT_EQ(log_tab_gone(s, "other", c.left_at, c.left_beats), c.gone) << c.what;
    }
}

// A journal numbered 3 holds the game that would be save 4. A note at 4 therefore covers it and
// the journal is dropped, while a note at 3 covers only the games before it and the journal is
// taken. Either step needs the tab to be gone first; a beating tab makes the journal wait.
TEST(LogPlan, AGamesJournalBecomesItsRowOnceItsTabIsGoneAndItsRowIsNotStored) {
    struct Case {
        const char* what;
        std::optional<TabNote> note;  // what was taken of the journal's tab
        std::int64_t beat;
        JournalStep step;
    };
    const std::vector<Case> cases = {
        {"gone, nothing of it stored", std::nullopt, GONE_BEAT, JournalStep::TAKE},
        {"gone, its copy with the game's row taken before", TabNote{4, NOW - 7 * HOUR, true, ""}, GONE_BEAT,
         JournalStep::DROP},
        {"gone, only its earlier games stored", TabNote{3, NOW, true, ""}, GONE_BEAT, JournalStep::TAKE},
        {"alive (beating)", std::nullopt, NOW - 1000, JournalStep::WAIT},
        {"its journal taken once already (written again later)", TabNote{4, NOW, false, "k"}, GONE_BEAT,
         JournalStep::DROP},
    };
    for (const Case& c : cases) {
        PassSnapshot s = snapshot();
        s.beats["other"] = c.beat;
        if (c.note) s.notes["other"] = *c.note;
        s.journals.push_back(JournalSeen{"other", 3, NOW - 7 * HOUR, true, true});
        const PassPlan plan = plan_log_pass(s);
        // The size is asserted first because the next check indexes the list; a failure here ends
        // the test instead of reading past the end.
        ASSERT_EQ(plan.journals.size(), 1U) << c.what;
        EXPECT_EQ(plan.journals[0], c.step) << c.what;
        // Taking the journal moves the note from 3 to 4, stamps it with NOW and puts "*" in the
        // last field. That field is empty after a tab's own save or a copy, and this difference
        // later lets the real row replace the journal's.
        if (c.step == JournalStep::TAKE) {
            EXPECT_EQ(plan.notes.at("other"), (TabNote{4, NOW, false, "*"})) << c.what;
        }
    }
}

TEST(LogPlan, JournalsThatCannotBeJudgedYetAreAskedAfterAndOwnAndUnusableOnesSettled) {
    PassSnapshot s = snapshot(LockAnswer::UNASKED);
    // With two saves made, this tab's journal 1 belongs to save 2 and is finished, while journal 2
    // belongs to save 3, which has not happened yet.
    s.my_seq = 2;
    s.journals = {
        {"other", 0, NOW, true, true},    // no beat, locks not asked: ask
        {"me", 1, NOW, true, true},       // this tab's own, its game stored (save 2)
        {"me", 2, NOW, true, true},       // this tab's own game in play
        {"broken", 0, NOW, true, false},  // a row that does not read as a row
    };
    const PassPlan plan = plan_log_pass(s);
    // The steps come in the order of the journals, one for each. An unusable journal is dropped
    // without knowing whether its tab lives, so it must not cause a question about locks.
    EXPECT_EQ(plan.journals,
              (std::vector<JournalStep>{JournalStep::WAIT, JournalStep::DROP, JournalStep::WAIT, JournalStep::DROP}));
    EXPECT_EQ(plan.ask, std::vector<std::string>{"other"});
}

// A tab's rows not stored by itself: those another tab took (its copy, its journal) are not stored again.
TEST(LogPlan, ATabsOwnRowsAreStoredOnceWhateverOtherTabsTookOfThem) {
    // my_seq counts the saves this tab has made and my_stored those it has stored itself, but a
    // note further on wins. With 7 made, 5 stored and a note at 6, only 7 - 6 = 1 row is left. A
    // journal's note at 7 with key "k" does not settle game 7: its real row still has to come, so
    // 7 saves give 1 row and 8 saves give 2, the first replacing the journal's.
    struct Case {
        const char* what;
        std::int64_t my_seq, my_stored;
        std::optional<TabNote> note;
        RowsTaken mine;
        std::optional<TabNote> after;
    };
    const std::vector<Case> cases = {
        {"nothing noted yet", 2, 0, std::nullopt, rows(RowsTaken::ALL), TabNote{2, NOW, true, ""}},
        {"its own saves noted", 7, 5, TabNote{5, 0, true, ""}, rows(RowsTaken::ALL), TabNote{7, NOW, true, ""}},
        {"its copy of save 6 taken by another", 7, 5, TabNote{6, 0, false, ""}, rows(RowsTaken::LAST, 1),
         TabNote{7, NOW, true, ""}},
        {"its copy of this very save taken already", 7, 5, TabNote{7, 0, false, ""}, rows(RowsTaken::NONE),
         TabNote{7, 0, false, ""}},
        {"its journal taken, the game ends now: the real row replaces it", 7, 5, TabNote{7, 0, false, "k"},
         rows(RowsTaken::LAST, 1, true), TabNote{7, NOW, true, ""}},
        {"its journal taken, two games ended since", 8, 5, TabNote{7, 0, false, "k"}, rows(RowsTaken::LAST, 2, true),
         TabNote{8, NOW, true, ""}},
        {"its journal taken, the game still in play", 6, 5, TabNote{7, 0, false, "k"}, rows(RowsTaken::NONE),
         TabNote{7, 0, false, "k"}},
    };
    for (const Case& c : cases) {
        PassSnapshot s = snapshot();
        s.my_seq = c.my_seq;
        s.my_stored = c.my_stored;
        if (c.note) s.notes["me"] = *c.note;
        const PassPlan plan = plan_log_pass(s);
        EXPECT_EQ(plan.mine, c.mine) << c.what;
        // Replacing touches a row that is already in the log, which adding at the end cannot do,
        // so the plan has to say that the log is rewritten.
        EXPECT_EQ(plan.rewritten, c.mine.replace) << c.what;
        ASSERT_TRUE(plan.notes.count("me")) << c.what;
        // When no rows are taken the note must stay as it was, its old time of 0 included. Each
        // case has to give after, as it is dereferenced here.
        EXPECT_EQ(plan.notes.at("me"), *c.after) << c.what;
    }
}

// Both copies are measured against the note as it stood before the pass, so each brings 6 - 4 = 2
// rows. If the first copy moved the note at once, the second would find save 6 taken and bring
// nothing.
TEST(LogPlan, EveryFilesCopyOfOneSaveBringsItsRows) {
    PassSnapshot s = snapshot();
    s.notes["other"] = TabNote{4, 0, true, ""};
    s.copies = {{"other", 6}, {"other", 6}};
    const PassPlan plan = plan_log_pass(s);
    EXPECT_EQ(plan.copies, (std::vector<RowsTaken>{rows(RowsTaken::LAST, 2), rows(RowsTaken::LAST, 2)}));
    EXPECT_EQ(plan.notes.at("other").seq, 6);
}

TEST(LogPlan, ACopyBringsOnlyTheRowsOfSavesNotTakenBefore) {
    // The copy is always at save 6. A note at 4 leaves the last 6 - 4 = 2 rows and a plain note at
    // 6 leaves none. A note at 6 with a key came from the journal, so one row comes and replaces
    // it. A note at 7 is ahead of the copy and must not be moved back.
    struct Case {
        const char* what;
        std::optional<TabNote> note;
        RowsTaken rows;
        TabNote after;
    };
    const std::vector<Case> cases = {
        {"a tab never seen", std::nullopt, rows(RowsTaken::ALL), TabNote{6, NOW, false, ""}},
        {"its saves to 4 stored: the last two rows", TabNote{4, 0, true, ""}, rows(RowsTaken::LAST, 2),
         TabNote{6, NOW, false, ""}},
        {"taken already", TabNote{6, 0, true, ""}, rows(RowsTaken::NONE), TabNote{6, 0, true, ""}},
        {"its journal of game 6 taken: the real row replaces it", TabNote{6, 0, false, "k"},
         rows(RowsTaken::LAST, 1, true), TabNote{6, NOW, false, ""}},
        {"its journal of game 7 taken, that game not ended", TabNote{7, 0, false, "k"}, rows(RowsTaken::NONE),
         TabNote{7, 0, false, "k"}},
    };
    for (const Case& c : cases) {
        PassSnapshot s = snapshot();
        s.beats["other"] = GONE_BEAT;
        if (c.note) s.notes["other"] = *c.note;
        s.copies.push_back(CopySeen{"other", 6});
        const PassPlan plan = plan_log_pass(s);
        ASSERT_EQ(plan.copies.size(), 1U);
        EXPECT_EQ(plan.copies[0], c.rows) << c.what;
        EXPECT_EQ(plan.notes.at("other"), c.after) << c.what;
    }
}

// The notes are what keeps a journal from being judged twice: never forgotten while
// anything of the tab is left, nor while the tab may live.
TEST(LogPlan, NotesAreForgottenOnlyOnceNothingOfTheirTabCanComeAgain) {
    // How long a note lasts depends on its last field. With an empty key it is kept a second after
    // it was written and forgotten after two hours; with a journal's key it outlasts a week and is
    // forgotten after two months. A beat, a copy or a journal still there keeps an old plain note.
    struct Case {
        const char* what;
        TabNote note;
        std::optional<std::int64_t> beat;
        bool journal, copy;
        bool kept;
        bool asked;
    };
    const std::int64_t old = NOW - 2 * HOUR;
    const std::vector<Case> cases = {
        {"gone two hours, nothing left", {3, old, true, ""}, std::nullopt, false, false, false, false},
        {"gone, noted just now", {3, NOW - 1000, true, ""}, std::nullopt, false, false, true, false},
        {"gone two hours, its journal still there (not judged yet)", {3, old, true, ""}, std::nullopt, true, false,
         true, false},
        {"gone two hours, its copy still there", {3, old, true, ""}, std::nullopt, false, true, true, false},
        {"alive, hidden two hours (still beating)", {3, old, true, ""}, NOW - 30000, false, false, true, false},
        {"a taken journal's note, a week old", {3, NOW - 7 * 24 * HOUR, false, "k"}, std::nullopt, false, false, true,
         false},
        {"a taken journal's note, two months old", {3, NOW - 60 * 24 * HOUR, false, "k"}, std::nullopt, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        PassSnapshot s = snapshot();
        // What is added below lies within this note at 3: the journal numbered 2 stands for save
        // 3, and the copy is at save 3. The plan has nothing to take, so the note is not renewed
        // and its keeping is tested alone.
        s.notes["other"] = c.note;
        if (c.beat) s.beats["other"] = *c.beat;
        // A journal whose game came in with the tab's copy: dropped, not taken.
        if (c.journal) s.journals.push_back(JournalSeen{"other", 2, old, true, true});
        if (c.copy) s.copies.push_back(CopySeen{"other", 3});
        const PassPlan plan = plan_log_pass(s);
        EXPECT_EQ(plan.notes.count("other") == 1, c.kept) << c.what;
    }
    // Web Locks there, not asked yet: kept, and the locks asked after.
    PassSnapshot s = snapshot(LockAnswer::UNASKED);
    // This is the note that the first case forgets. Here neither a beat nor a lock answer shows
    // that the tab is gone, so its age is not enough to drop it.
    s.notes["other"] = TabNote{3, old, true, ""};
    const PassPlan plan = plan_log_pass(s);
    EXPECT_EQ(plan.notes.count("other"), 1U);
    EXPECT_EQ(plan.ask, std::vector<std::string>{"other"});
}

// The case of a game counted twice: a tab closed mid-game (its copy holds the row the
// close ended it with, its journal the row at its last answer), a visit that takes the
// copy and ends before it judges the journal, then visits hours later.
TEST(LogPlan, AClosedTabsGameIsStoredOnceOverVisitsHoursApart) {
    for (LockAnswer locks : {LockAnswer::HELD, LockAnswer::NONE}) {
        PassSnapshot soon = snapshot(locks);
        soon.copies.push_back(CopySeen{"closed", 3});
        soon.journals.push_back(JournalSeen{"closed", 2, NOW, true, true});
        // This overrides the answer set above, so the first visit is the same in both rounds and
        // locks matters only for the later visits.
        soon.locks = LockAnswer::UNASKED;  // it ends before it has asked
        const PassPlan first = plan_log_pass(soon);
        // No note of the tab exists yet, so the whole copy is taken and the note moves to 3. The
        // journal has to wait, as its tab cannot be judged without the locks.
        EXPECT_EQ(first.copies[0], rows(RowsTaken::ALL));
        EXPECT_EQ(first.journals[0], JournalStep::WAIT);
        for (std::int64_t hours : {1, 7}) {
            // Only the notes carry over from the first visit, and the copy is not listed again.
            // The journal numbered 2 stands for save 3, which the note at 3 covers, so it is
            // dropped after one hour as after seven. Without the note it would be taken and the
            // game counted twice.
            PassSnapshot later = snapshot(locks);
            later.now_ms = NOW + hours * HOUR + 1;
            later.notes = first.notes;
            later.journals.push_back(JournalSeen{"closed", 2, NOW, true, true});
            const PassPlan plan = plan_log_pass(later);
            EXPECT_EQ(plan.journals[0], JournalStep::DROP) << hours;
        }
    }
}

TEST(LogPlan, SnapshotTextsReadBackAndIllFormedOnesAreRefused) {
    PassSnapshot s = snapshot(LockAnswer::HELD);
    s.my_seq = 4;
    s.my_stored = 3;
    s.held = {"a", "b"};
    s.beats = {{"a", 5}, {"c", 9}};
    s.notes = {{"a", TabNote{2, 7, true, ""}}, {"c", TabNote{1, 1, false, "%2Fkey"}}};
    s.journals = {{"c", 1, 2, false, true}, {"d", 0, 0, true, false}};
    s.copies = {{"a", 3}};
    // The reader gives an optional, and an empty one never equals s, so a refused text fails here
    // as well as a changed value.
    EXPECT_EQ(read_pass_snapshot(pass_snapshot_text(s)), s);

    // The shortest text that is accepted, asserted first so that the refusals below come from what
    // each bad text changes. Among them are a missing line, a doubled space, a flag of 2, a number
    // too large for 64 bits and a second journal of the same tab.
    const std::string good = "now 1\nme t 0 0 1\n";
    ASSERT_TRUE(read_pass_snapshot(good));
    for (const char* bad : {"", "now 1\n", "me t 0 0 1\n", "now -1\nme t 0 0 1\n", "now 1\nme t 0 0 2\n",
                            "now 1\nme t 0 0 1\nnote a 1 1 1\n", "now 1\nme t 0 0 1\ncopy a 1 2\n",
                            "now 1\nme t  0 0 1\n", "now 1\nme * 0 0 1\n", "now 1\nme t 0 0 1\nlocks maybe\n",
                            "now 99999999999999999999\nme t 0 0 1\n", "now 1\nme t 0 0 1\nsomething\n",
                            "now 1\nme t 0 0 1\njournal a 0 0 1 1\njournal a 1 0 1 1\n"}) {
        EXPECT_FALSE(read_pass_snapshot(bad)) << bad;
    }
}

TEST(LogPlan, AStoredRecordIsTakenInOnlyAsWholeRowsOfThisLog) {
    const std::string header = "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
                               "correct_actions,wrong_actions,hints_used,restarts,score\r\n";
    const std::string row = "kelvory_28_boramsol,stopped,2026-12-18T10:00:00,2026-12-18T10:00:30,30,ko,0,1,0,0,0,1\r\n";
    const std::string bare = row.substr(0, row.size() - 2);
    // The three flags of check say that the record is usable, that it begins with the header and
    // that its last line has no line end. A refused record is {}, with all three false.
    struct Case {
        const char* what;
        std::string bytes;
        LogRecordCheck check;
    };
    // The bytes that are no text need their length of 3 given: read as a C string they would end
    // at the leading zero byte and become the empty record, which is accepted. The cut at 40 bytes
    // falls inside started_at, so that line is refused, while a row lacking just its line end
    // passes.
    const std::vector<Case> cases = {
        {"a save's rows", row + row, {true, false, false}},
        {"the first save: the header, then its row", header + row, {true, true, false}},
        {"rows with bare line feeds", bare + "\n" + bare + "\n", {true, false, false}},
        {"a row that lost its line end", row + bare, {true, false, true}},
        {"nothing", "", {true, false, false}},
        {"junk lines", "junk,line\r\n", {}},
        {"a header after a row", row + header, {}},
        {"bytes that are no text", std::string("\x00\xff\x01", 3), {}},
        {"a row with a field too many", bare + ",1\r\n", {}},
        {"a row with a time of another shape", "kelvory_28_boramsol,stopped,2026-12-18 10:00:00,2026-12-18T10:00:30,30,ko,0,1,0,0,0,1\r\n", {}},
        {"a row cut in the middle", row + bare.substr(0, 40), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(check_log_record(c.bytes), c.check) << c.what;
}

TEST(LogPlan, StoredRecordsJoinIntoOneFileWithOneHeaderAndNoRowGlued) {
    // Joining works from sizes and flags, never from the bytes, so the header's length can be a
    // round number here.
    constexpr std::size_t HEAD = 40;  // a header line's bytes with its line end
    using M = RecordJoined;
    const LogRecordCheck rows{true, false, false}, headed{true, true, false}, unended{true, false, true},
        headed_unended{true, true, true}, unusable{};
    // A joined entry says whether the record is used, how many bytes to skip at its front and
    // which line end to add after it. A record of 100 bytes with a skip of HEAD thus gives 60
    // bytes to the file.
    struct Case {
        const char* what;
        std::size_t before;
        std::vector<RecordSeen> records;
        std::vector<RecordJoined> joined;
    };
    // A header stays only while the file is still empty, so before = 10 removes even the first
    // record's. Unusable and empty records leave the file empty and do not count. In the case of
    // 38 bytes the header has no line end, so its length comes as 0 and the whole record is
    // skipped, with no line end added because nothing of it remains.
    const std::vector<Case> cases = {
        {"the first record's header begins the file", 0, {{100, headed, HEAD}, {50, rows, 0}},
         {{true, 0, M::NONE}, {true, 0, M::NONE}}},
        {"a header after the file's start goes", 0, {{100, headed, HEAD}, {90, headed, HEAD}},
         {{true, 0, M::NONE}, {true, HEAD, M::NONE}}},
        {"a header after the bytes before the records goes", 10, {{100, headed, HEAD}}, {{true, HEAD, M::NONE}}},
        {"a record left out does not count as the file's start", 0, {{30, unusable, 0}, {100, headed, HEAD}},
         {{false, 0, M::NONE}, {true, 0, M::NONE}}},
        {"an empty record is no start either", 0, {{0, rows, 0}, {100, headed, HEAD}},
         {{true, 0, M::NONE}, {true, 0, M::NONE}}},
        {"a row without its line end gets one, and the next header still goes", 0,
         {{30, unended, 0}, {100, headed_unended, HEAD}, {20, rows, 0}},
         {{true, 0, M::CR_LF}, {true, HEAD, M::CR_LF}, {true, 0, M::NONE}}},
        {"a row torn between its CR and its LF gets the LF alone", 0, {{31, unended, 0, true}, {20, rows, 0}},
         {{true, 0, M::LF}, {true, 0, M::NONE}}},
        {"a header line alone that lost its line end goes whole after the start", 0,
         {{20, rows, 0}, {38, headed_unended, 0}}, {{true, 0, M::NONE}, {true, 38, M::NONE}}},
        {"nothing to join", 5, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(join_log_records(c.before, c.records), c.joined) << c.what;
}

TEST(LogPlan, RowsAddedBeginAnEmptyFileWithTheHeaderAndNeverRepeatIt) {
    constexpr std::size_t HEAD = 40;
    // headed says that the rows already begin with the header, which is counted in rows_size: 90
    // is 40 of header and 50 of rows. The result says whether to write a record, whether to put
    // the header before it and how many bytes to skip. With 500 bytes in the file, 90 loses 40 and
    // leaves 50, while 40 leaves nothing and so no record is written.
    struct Case {
        const char* what;
        std::size_t file_size, rows_size;
        bool headed;
        RowsAdded added;
    };
    const std::vector<Case> cases = {
        {"rows to an empty file: the header first", 0, 50, false, {true, true, 0}},
        {"rows with their header to an empty file: as they are", 0, 90, true, {true, false, 0}},
        {"rows to a file with rows: as they are", 500, 50, false, {true, false, 0}},
        {"rows with their header to a file with rows: without it", 500, 90, true, {true, false, HEAD}},
        {"the header alone to a file with rows: no record", 500, HEAD, true, {false, false, HEAD}},
    };
    for (const Case& c : cases) EXPECT_EQ(add_log_rows(c.file_size, c.rows_size, c.headed, HEAD), c.added) << c.what;
}
