// The journal of the game in play beside the desktop's log: written at start and
// after every answer, cleared by a normal end, and turned into one "stopped" row at
// the next start when the program was cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "session/session_journal.h"
#include "tests/support/test_session_support.h"

namespace {

using namespace session_test;
using boramsol::FileSessionJournal;

const std::string LOG_NAME = KEY + "_sessions.csv";
const std::string MAGIC = "boramsol session journal 2\r\n";
// The first line of an earlier build's journal, which names no game.
const std::string MAGIC_1 = "boramsol session journal 1\r\n";

// A journal of this build: its game's id, then the row.
std::string journal_of(const std::string& game, const std::string& row) {
    return MAGIC + "game " + game + "\r\n" + row;
}

// The row of a journal of this build, after its game's line; empty when it is not one.
std::string row_in(const std::string& journal) {
    if (journal.rfind(MAGIC + "game ", 0) != 0) return {};
    const std::size_t end = journal.find("\r\n", MAGIC.size());
    return end == std::string::npos ? std::string() : journal.substr(end + 2);
}

class SessionJournal : public SessionLogFixture {
protected:
    boramsol::SessionLogger desktop_logger() {
        boramsol::SessionLogOptions o = options(dir, std::nullopt, clock, &errors);
        o.journal_beside_log = true;
        return boramsol::SessionLogger(KEY, std::move(o));
    }
    // The files beside the log other than the log itself.
    std::vector<std::string> beside_log() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (fs::directory_iterator it(dir, ignored), end; it != end; it.increment(ignored)) {
            const std::string name = it->path().filename().string();
            if (name != LOG_NAME) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> journals() const {
        std::vector<std::string> names;
        for (const std::string& name : beside_log())
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0) names.push_back(name);
        return names;
    }
    std::string log() const { return read_file(dir / LOG_NAME); }
};

const std::string ROW_0930 = KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2\r\n";

// A program that played two right answers and one wrong one, the last at 10:00:30.
void play_three_answers(boramsol::SessionLogger& log, const ManualClock& clock) {
    log.start();
    clock.set({2024, 5, 1, 10, 0, 10, 0});
    log.increment("correct_actions");
    log.set_metric("score", 1);
    clock.set({2024, 5, 1, 10, 0, 20, 0});
    log.increment("wrong_actions");
    log.set_metric("score", 1);
    clock.set({2024, 5, 1, 10, 0, 30, 0});
    log.increment("correct_actions");
    log.set_metric("score", 2);
}

TEST_F(SessionJournal, EveryAnswerRewritesTheStoppedRowAndANormalEndLeavesNothing) {
    {
        auto log = desktop_logger();
        play_three_answers(log, clock);
        const auto names = journals();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(row_in(read_file(dir / names[0])), ROW_0930);
        clock.set({2024, 5, 1, 10, 0, 40, 0});
        log.finish("completed");
        EXPECT_TRUE(journals().empty());
        EXPECT_EQ(log.pending_rows(), 0u);
    }
    // Nothing beside the log once the program has ended, and a new start writes nothing.
    EXPECT_TRUE(beside_log().empty()) << ::testing::PrintToString(beside_log());
    const std::string before = log();
    { auto again = desktop_logger(); EXPECT_EQ(again.recovered_rows(), 0u); }
    EXPECT_EQ(log(), before);
    EXPECT_EQ(before, HEADER + KEY + ",completed,2024-05-01T10:00:00,2024-05-01T10:00:40,40,ko,0,2,1,0,0,2\r\n");
}

// A program killed mid-game leaves its journal and its lock file; the lock itself
// goes with the process. Here: the files as such a program leaves them.
void leave_journal(const fs::path& dir, const std::string& id, const std::string& text) {
    fs::create_directories(dir);
    write_file(dir / (LOG_NAME + "." + id + ".journal"), text);
    write_file(dir / (LOG_NAME + "." + id + ".lock"), "");
}

TEST_F(SessionJournal, AGameCutShortBecomesOneStoppedRowAtTheNextStartOnly) {
    fs::create_directories(dir);
    write_file(dir / LOG_NAME, HEADER);
    leave_journal(dir, "dead1", journal_of("game1", ROW_0930));
    {
        auto first = desktop_logger();
        EXPECT_EQ(first.recovered_rows(), 1u);
        auto second = desktop_logger();  // a second program started at once
        EXPECT_EQ(second.recovered_rows(), 0u);
    }
    { auto later = desktop_logger(); EXPECT_EQ(later.recovered_rows(), 0u); }
    EXPECT_EQ(log(), HEADER + ROW_0930);
    EXPECT_TRUE(beside_log().empty()) << ::testing::PrintToString(beside_log());
    EXPECT_NE(errors.str().find("1 game cut short was written as stopped"), std::string::npos) << errors.str();
}

TEST_F(SessionJournal, CasesOfJournalsLeftBehind) {
    const std::string completed = KEY + ",completed,2024-05-01T10:00:00,2024-05-01T10:20:00,1200,ko,0,90,10,0,0,90\r\n";
    struct Case {
        const char* name;
        std::string log_before;
        std::string journal;
        std::string log_after;
        bool set_aside;
    };
    const std::vector<Case> cases = {
        {"no log yet: header and row", "", journal_of("g", ROW_0930), HEADER + ROW_0930, false},
        {"killed before its finished row went in", HEADER, journal_of("g", completed), HEADER + completed, false},
        // Another game's identical row is no reason to leave this one out.
        {"the same row as a game in the log", HEADER + completed, journal_of("g", completed),
         HEADER + completed + completed, false},
        {"an earlier build's, no log yet", "", MAGIC_1 + ROW_0930, HEADER + ROW_0930, false},
        {"an earlier build's, killed after its finished row went in", HEADER + completed, MAGIC_1 + completed,
         HEADER + completed, false},
        {"an earlier build's, killed before its finished row went in", HEADER, MAGIC_1 + completed,
         HEADER + completed, false},
        {"not a journal", HEADER, "hello\r\n", HEADER, true},
        {"a row of another game", HEADER, journal_of("g", "other_game" + ROW_0930.substr(KEY.size())), HEADER, true},
        {"cut in the middle", HEADER, journal_of("g", ROW_0930.substr(0, 40)), HEADER, true},
        {"two rows", HEADER, journal_of("g", ROW_0930 + ROW_0930), HEADER, true},
        {"no game named", HEADER, MAGIC + ROW_0930, HEADER, true},
        {"a game's id that is not one", HEADER, journal_of("g/../x", ROW_0930), HEADER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
        if (!c.log_before.empty()) write_file(dir / LOG_NAME, c.log_before);
        leave_journal(dir, "gone", c.journal);
        { auto log = desktop_logger(); }
        { auto again = desktop_logger(); }  // and never twice
        EXPECT_EQ(log(), c.log_after);
        const auto left = beside_log();
        if (c.set_aside) {
            // Kept under a name of its own, with its bytes; the lock is gone.
            ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
            EXPECT_EQ(left[0], LOG_NAME + ".gone.journal.unreadable-1");
            EXPECT_EQ(read_file(dir / left[0]), c.journal);
        } else {
            EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
        }
    }
}

TEST_F(SessionJournal, AnotherProgramsGameInPlayIsLeftAlone) {
    // The other program: its journal, with its lock held.
    auto other = std::make_unique<FileSessionJournal>(dir / LOG_NAME);
    other->write(ROW_0930);
    {
        auto log = desktop_logger();
        EXPECT_EQ(log.recovered_rows(), 0u);
    }
    EXPECT_EQ(read_file(other->path()), journal_of(other->game_id(), ROW_0930));
    EXPECT_FALSE(fs::exists(dir / LOG_NAME));
    // Once it is gone without clearing it (here: its lock let go by hand, its journal kept).
    const fs::path journal = other->path();
    const std::string kept = read_file(journal);
    other.reset();  // a normal end clears it: put it back as a killed one would leave it
    write_file(journal, kept);
    { auto log = desktop_logger(); EXPECT_EQ(log.recovered_rows(), 1u); }
    EXPECT_EQ(log(), HEADER + ROW_0930);
}

TEST(SessionRowReading, WhatReadsAsARow) {
    EXPECT_TRUE(boramsol::reads_as_session_row(ROW_0930, KEY));
    EXPECT_TRUE(boramsol::reads_as_session_row(KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T09:59:00,-60,ko,0,0,0,0,0,0", KEY));
    for (const std::string& bad : {std::string(HEADER), KEY + ",stopped", ROW_0930 + "x",
                                  KEY + ",Stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2",
                                  KEY + ",stopped,2024-05-01 10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2",
                                  KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,",
                                  KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2,3"})
        EXPECT_FALSE(boramsol::reads_as_session_row(bad, KEY)) << bad;
}

}  // namespace
