// SPDX-License-Identifier: Apache-2.0
// The journal of the game in play beside the desktop's log: written at start and
// after every answer, cleared by a normal end, and turned into one "stopped" row at
// the next start when the program was cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "session/session_journal.h"
#include "tests/support/test_session_support.h"

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// The note a program writes beside the log just before its write: the journal and
// game it is for, the offset where the bytes land, and the bytes.
void leave_note(const fs::path& dir, const std::string& journal, const std::string& game, std::size_t offset,
                const std::string& bytes, const std::string& name_end = ".appending") {
    write_file(dir / (LOG_NAME + name_end), "boramsol appending 1\r\n" + journal + "\r\n" + game + "\r\n" +
                                                std::to_string(offset) + "\r\n" + bytes);
}

// What a program killed at each moment of writing its finished row leaves behind,
// and two programs' games with the same row: at the next start every game is in the
// log once, and nothing is left beside it.
TEST_F(SessionJournal, AGameIsInTheLogOnceWhereverItsProgramWasKilled) {
    const std::string earlier = KEY + ",completed,2024-04-30T09:00:00,2024-04-30T09:20:00,1200,ko,0,90,10,0,0,90\r\n";
    const std::string row = KEY + ",completed,2024-05-01T10:00:00,2024-05-01T10:20:00,1200,ko,0,95,5,0,0,95\r\n";
    const std::string next = KEY + ",stopped,2024-05-01T10:30:00,2024-05-01T10:30:00,0,ko,0,0,0,0,0,0\r\n";
    const std::string before = HEADER + earlier;
    struct Case {
        const char* moment;
        std::string log_before;
        std::function<void()> leave;
        std::string log_after;
    };
    const std::vector<Case> cases = {
        {"the journal holds the finished row", before, [&] { leave_journal(dir, "p1", journal_of("g1", row)); },
         before + row},
        {"writing the note",
         before,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_note(dir, "p1", "g1", before.size(), row.substr(0, 20), ".appending.new");
         },
         before + row},
        {"noted, not yet written",
         before,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_note(dir, "p1", "g1", before.size(), row);
         },
         before + row},
        {"written, the journal still there",
         before + row,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_note(dir, "p1", "g1", before.size(), row);
         },
         before + row},
        {"written, the journal gone, the note still there", before + row,
         [&] { leave_note(dir, "p1", "g1", before.size(), row); }, before + row},
        {"written with the header into a new log",
         HEADER + row,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_note(dir, "p1", "g1", 0, HEADER + row);
         },
         HEADER + row},
        {"written with the line end the last line lacked",
         before.substr(0, before.size() - 2) + "\r\n" + row,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_note(dir, "p1", "g1", before.size() - 2, "\r\n" + row);
         },
         before + row},
        {"written, and the journal has gone on to its next game",
         before + row,
         [&] {
             leave_journal(dir, "p1", journal_of("g2", next));
             leave_note(dir, "p1", "g1", before.size(), row);
         },
         before + row + next},
        {"two programs' games with the same row, neither written",
         before,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_journal(dir, "p2", journal_of("g2", row));
         },
         before + row + row},
        {"two programs' games with the same row, the first written",
         before + row,
         [&] {
             leave_journal(dir, "p1", journal_of("g1", row));
             leave_journal(dir, "p2", journal_of("g2", row));
             leave_note(dir, "p1", "g1", before.size(), row);
         },
         before + row + row},
        {"an earlier build's journal, written", before + row,
         [&] { leave_journal(dir, "old", MAGIC_1 + row); }, before + row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
        write_file(dir / LOG_NAME, c.log_before);
        c.leave();
        { auto log = desktop_logger(); }
        { auto again = desktop_logger(); }
        EXPECT_EQ(log(), c.log_after);
        EXPECT_TRUE(beside_log().empty()) << ::testing::PrintToString(beside_log());
    }
}

TEST_F(SessionJournal, FilesOfProgramsGoneAreRemovedAndThoseOfRunningOnesKept) {
    fs::create_directories(dir);
    write_file(dir / LOG_NAME, HEADER);
    // Twelve programs killed between games (a lock, no journal), two while writing
    // their journal (a half-written one beside it), one before it took its lock.
    for (int i = 0; i < 12; ++i) write_file(dir / (LOG_NAME + ".gone" + std::to_string(i) + ".lock"), "");
    for (const char* id : {"half1", "half2"}) {
        write_file(dir / (LOG_NAME + "." + id + ".lock"), "");
        write_file(dir / (LOG_NAME + "." + id + ".journal.new"), MAGIC + "game x\r\n" + ROW_0930.substr(0, 9));
    }
    write_file(dir / (LOG_NAME + ".nolock.journal.new"), MAGIC);
    // A new log that a program killed while making it left unnamed (no process has
    // so high a number), and one that this program is making.
    write_file(dir / ("." + LOG_NAME + ".2147483644.0.new"), HEADER);
#ifdef _WIN32
    const std::string own = "." + LOG_NAME + "." + std::to_string(::_getpid()) + ".7.new";
#else
    const std::string own = "." + LOG_NAME + "." + std::to_string(::getpid()) + ".7.new";
#endif
    write_file(dir / own, HEADER);
    // Two programs that run: one between games, one in a game.
    FileSessionJournal idle(dir / LOG_NAME);
    idle.write(ROW_0930);
    idle.clear();
    FileSessionJournal playing(dir / LOG_NAME);
    playing.write(ROW_0930);
    const auto running = beside_log();

    const boramsol::JournalRecovery found = boramsol::recover_file_journals(dir / LOG_NAME, KEY, HEADER);
    EXPECT_EQ(found.files_removed, 12u + 2 * 2 + 1 + 1);
    EXPECT_EQ(found.still_running, 1u);
    EXPECT_EQ(found.rows_written, 0u);
    std::vector<std::string> expected;
    for (const std::string& name : running)
        if (name.find(".gone") == std::string::npos && name.find("half") == std::string::npos &&
            name.find("nolock") == std::string::npos && name.find("2147483644") == std::string::npos)
            expected.push_back(name);
    ASSERT_EQ(expected.size(), 4u) << ::testing::PrintToString(running);  // two locks, a journal, a new log
    EXPECT_EQ(beside_log(), expected);
    EXPECT_EQ(log(), HEADER);

    // The running programs' locks still hold: their games are still theirs.
    idle.write(ROW_0930);
    const boramsol::JournalRecovery later = boramsol::recover_file_journals(dir / LOG_NAME, KEY, HEADER);
    EXPECT_EQ(later.still_running, 2u);
    EXPECT_EQ(later.files_removed, 0u);
    EXPECT_EQ(log(), HEADER);
}

#ifndef _WIN32
// Two programs at a time, each playing game after game, killed outright at a
// different moment each round; the programs of the next round recover what the
// last left. Every game that had begun is in the log once at most, every game that
// had its first answers once exactly, and no file of a killed program stays.
TEST(SessionJournalKills, ProgramsKilledAtAnyMomentLeaveEveryGameInTheLogOnce) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "session_logs";
    constexpr int ROUNDS = 30;
    int announced[2];
    ASSERT_EQ(::pipe(announced), 0);
    for (int round = 0; round < ROUNDS; ++round) {
        pid_t children[2];
        for (int child = 0; child < 2; ++child) {
            children[child] = ::fork();
            if (children[child] == 0) {
                ::close(announced[0]);
                ManualClock clock;
                boramsol::SessionLogOptions o = options(dir, std::nullopt, clock, nullptr);
                o.journal_beside_log = true;
                boramsol::SessionLogger log(KEY, std::move(o));
                for (int game = 1;; ++game) {
                    log.start();
                    log.set_metric("levels_cleared", round * 2 + child + 1);
                    log.set_metric("hints_used", game);
                    const int mine[2] = {round * 2 + child + 1, game};
                    if (::write(announced[1], mine, sizeof mine) != sizeof mine) ::_exit(3);
                    log.increment("correct_actions");
                    log.increment("correct_actions");
                    log.finish(game % 2 ? "completed" : "stopped");
                }
            }
            ASSERT_GT(children[child], 0);
        }
        ::usleep(static_cast<useconds_t>(2000 + 1300 * round));
        ::kill(children[0], SIGKILL);
        ::usleep(static_cast<useconds_t>(300 * round));
        ::kill(children[1], SIGKILL);
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
    }
    ::close(announced[1]);
    ManualClock clock;
    boramsol::SessionLogOptions o = options(dir, std::nullopt, clock, nullptr);
    o.journal_beside_log = true;
    { boramsol::SessionLogger last(KEY, std::move(o)); }

    std::set<std::pair<int, int>> must;
    for (int got[2]; ::read(announced[0], got, sizeof got) == static_cast<ssize_t>(sizeof got);)
        must.insert({got[0], got[1]});
    ::close(announced[0]);
    ASSERT_FALSE(must.empty());

    const auto lines = crlf_lines(read_file(dir / LOG_NAME));
    ASSERT_TRUE(lines.has_value()) << "a partial line";
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ((*lines)[0] + "\r\n", HEADER);
    std::map<std::pair<int, int>, int> seen;
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::vector<std::string> fields = split_fields((*lines)[i]);
        ASSERT_EQ(fields.size(), 12u) << (*lines)[i];
        // A game killed before its first counts has none to be known by.
        const std::pair<int, int> game{std::stoi(fields[6]), std::stoi(fields[9])};
        if (game.first != 0 && game.second != 0) {
            EXPECT_EQ(++seen[game], 1) << (*lines)[i];
        }
    }
    for (const auto& game : must) EXPECT_EQ(seen.count(game), 1u) << game.first << "/" << game.second;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != LOG_NAME) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}
#endif

TEST(SessionRowReading, WhatReadsAsARow) {
    EXPECT_TRUE(boramsol::reads_as_session_row(ROW_0930, KEY));
    EXPECT_TRUE(boramsol::reads_as_session_row(KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T09:59:00,-60,ko,0,0,0,0,0,0", KEY));
    for (const std::string& bad : {std::string(HEADER), KEY + ",stopped", ROW_0930 + "x",
                                  KEY + ",Stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2",
                                  KEY + ",stopped,2024-05-01 10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2",
                                  KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,",
                                  KEY + ",stopped,2024-05-01T10:00:00,2024-05-01T10:00:30,30,ko,0,2,1,0,0,2,3"})
        EXPECT_FALSE(boramsol::reads_as_session_row(bad, KEY)) << bad;
    // Without a key, as the browser's stored records are read: any game's row, but
    // only a key the game could have written.
    EXPECT_TRUE(boramsol::reads_as_session_row(ROW_0930));
    EXPECT_FALSE(boramsol::reads_as_session_row(ROW_0930, "other_game"));
    EXPECT_FALSE(boramsol::reads_as_session_row("Kelvory" + ROW_0930.substr(ROW_0930.find(','))));
}

}  // namespace
