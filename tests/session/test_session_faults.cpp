// SPDX-License-Identifier: Apache-2.0
// Real faults on disk (the tests run as root, so only real obstacles stop a write).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/shared_session_logger.h"
#include "tests/support/test_session_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using boramsol::LocalDateTime;
using boramsol::SessionLogger;
using namespace session_test;

namespace {

const std::string FILE_NAME = KEY + "_sessions.csv";

std::string row_at(int minute, const char* status = "stopped") {
    const std::string t = "2024-05-01T09:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00";
    return KEY + "," + status + "," + t + "," + t + ",0,ko,0,0,0,0,0,0\r\n";
}

class SessionLogFault : public SessionLogFixture {
protected:
    SessionLogger make(std::optional<fs::path> fallback_dir) { return make_logger(KEY, fallback_dir); }
    // A session that starts and ends at 09:<minute>:00.
    void session_at(SessionLogger& log, int minute) {
        clock.set({2024, 5, 1, 9, minute, 0, 0});
        log.start();
        log.finish("stopped");
    }
    // Puts a regular file where a folder should be.
    static void block(const fs::path& folder) { write_file(folder, "not a folder"); }
    static void unblock(const fs::path& folder) { fs::remove(folder); }
};

TEST_F(SessionLogFault, UnwritableLogFileSendsTheRowToTheFallbackFolder) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> make_fault;
        std::function<bool(const fs::path& dir)> fault_intact;
    };
    const std::vector<Case> cases = {
        {"a file where the folder should be", [](const fs::path& d) { block(d); },
         [](const fs::path& d) { return fs::is_regular_file(d) && read_file(d) == "not a folder"; }},
        {"a folder where the log file should be",
         [](const fs::path& d) { fs::create_directories(d / FILE_NAME); },
         [](const fs::path& d) { return fs::is_directory(d / FILE_NAME) && fs::is_empty(d / FILE_NAME); }},
#ifndef _WIN32
        {"the log file links to a full disk",
         [](const fs::path& d) {
             fs::create_directories(d);
             fs::create_symlink("/dev/full", d / FILE_NAME);
         },
         [](const fs::path& d) {
             return fs::is_symlink(d / FILE_NAME) && fs::read_symlink(d / FILE_NAME) == "/dev/full" &&
                    fs::is_character_file("/dev/full");
         }},
        {"the log file links to a device that swallows everything",
         [](const fs::path& d) {
             fs::create_directories(d);
             fs::create_symlink("/dev/null", d / FILE_NAME);
         },
         [](const fs::path& d) { return fs::read_symlink(d / FILE_NAME) == "/dev/null"; }},
        {"a pipe where the log file should be",
         [](const fs::path& d) {
             fs::create_directories(d);
             ::mkfifo((d / FILE_NAME).c_str(), 0644);
         },
         [](const fs::path& d) { return fs::is_fifo(d / FILE_NAME); }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(fallback, ec);
        errors.str("");
        c.make_fault(dir);

        SessionLogger log = make(fallback);
        session_at(log, 1);
        EXPECT_TRUE(!log.active && log.pending_rows() == 0);
        EXPECT_EQ(read_file(fallback / FILE_NAME), HEADER + row_at(1));
        const std::string note = "session log: " + (dir / FILE_NAME).string() + " not writable; saved to " +
                                 (fallback / FILE_NAME).string() + "\n";
        EXPECT_EQ(errors.str(), note);

        session_at(log, 2);  // the next row follows without a second header
        EXPECT_EQ(read_file(fallback / FILE_NAME), HEADER + row_at(1) + row_at(2));
        EXPECT_EQ(errors.str(), note + note);
        EXPECT_TRUE(c.fault_intact(dir));
    }
}

TEST_F(SessionLogFault, RowsWaitInMemoryUntilAFolderCanBeWrittenAgain) {
    block(dir);
    block(fallback);
    SessionLogger log = make(fallback);
    session_at(log, 1);
    EXPECT_FALSE(log.active);
    EXPECT_EQ(log.pending_rows(), 1u);
    EXPECT_EQ(errors.str(), "session log: could not save the session row yet (1 waiting)\n");
    session_at(log, 2);
    EXPECT_EQ(log.pending_rows(), 2u);
    EXPECT_EQ(errors.str(),
              "session log: could not save the session row yet (1 waiting)\n"
              "session log: could not save the session row yet (2 waiting)\n");
    EXPECT_EQ(read_file(dir), "not a folder");
    EXPECT_EQ(read_file(fallback), "not a folder");

    unblock(dir);
    session_at(log, 3);
    EXPECT_EQ(log.pending_rows(), 0u);
    EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(1) + row_at(2) + row_at(3));
    const std::string notes = errors.str();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 2);
}

TEST_F(SessionLogFault, WaitingRowsAreWrittenWhenTheLoggerGoes) {
    block(dir);
    {
        SessionLogger log = make(std::nullopt);
        session_at(log, 1);
        EXPECT_EQ(log.pending_rows(), 1u);
        unblock(dir);
    }
    EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(1));
    EXPECT_EQ(errors.str(), "session log: could not save the session row yet (1 waiting)\n");
}

TEST_F(SessionLogFault, RowsThatCannotBeWrittenAtAllAreReportedLostOnce) {
    block(dir);
    block(fallback);
    {
        SessionLogger log = make(fallback);
        session_at(log, 1);
        session_at(log, 2);
    }
    EXPECT_EQ(errors.str(),
              "session log: could not save the session row yet (1 waiting)\n"
              "session log: could not save the session row yet (2 waiting)\n"
              "session log: 2 session rows could not be saved and were lost\n");
}

TEST_F(SessionLogFault, OnlyRowsThatWereWrittenAskForASave) {
    int saves = 0;
    const auto counting = [&] {
        boramsol::SessionLogOptions o = options(dir, std::nullopt, clock, &errors);
        o.after_rows_written = [&saves] { ++saves; };
        return o;
    };
    {
        block(dir);
        SessionLogger log(KEY, counting());
        session_at(log, 1);  // cannot be written: it waits, and nothing is saved
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(log.pending_rows(), 1u);
        log.finish("stopped");  // idle
        EXPECT_EQ(saves, 0);
        unblock(dir);
        session_at(log, 2);  // the waiting row goes out with this one: one save for both
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(1) + row_at(2));
        session_at(log, 3);
        EXPECT_EQ(saves, 2);
    }
    EXPECT_EQ(saves, 2);  // nothing was waiting when the logger went

    // A row still waiting when the logger goes is saved with its last attempt.
    fs::remove_all(dir);
    block(dir);
    {
        SessionLogger log(KEY, counting());
        session_at(log, 4);
        unblock(dir);
    }
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(4));

    // A save that fails does not disturb the log.
    boramsol::SessionLogOptions o = options(dir, std::nullopt, clock, &errors);
    o.after_rows_written = [] { throw std::runtime_error("the storage went away"); };
    SessionLogger log(KEY, std::move(o));
    EXPECT_NO_THROW(session_at(log, 5));
    EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(4) + row_at(5));
}

TEST_F(SessionLogFault, MovingALoggerHandsOverItsWaitingRows) {
    block(dir);
    {
        SessionLogger first = make(std::nullopt);
        session_at(first, 1);
        SessionLogger second(std::move(first));
        EXPECT_EQ(second.pending_rows(), 1u);
        unblock(dir);
    }
    EXPECT_EQ(read_file(dir / FILE_NAME), HEADER + row_at(1));
}

#ifndef _WIN32
// Runs `body` in a child process and gives back its exit status (-1: it did not exit).
int run_in_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A size limit on written files makes the disk refuse all or part of a write.
TEST_F(SessionLogFault, RefusedAndShortWritesLeaveNoPartialLine) {
    block(fallback);
    const fs::path file = dir / FILE_NAME;
    const int status = run_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        if (::getrlimit(RLIMIT_FSIZE, &original) != 0) return 2;
        auto limit_files_to = [&](rlim_t bytes) {
            rlimit r = original;
            r.rlim_cur = bytes;
            return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
        };
        std::ostringstream child_errors;
        SessionLogger log(KEY, options(dir, fallback, clock, &child_errors));

        // Nothing, then only part of the header can be written: the new file is taken
        // away again each time, so the write that succeeds still begins with the header.
        if (!limit_files_to(0)) return 3;
        session_at(log, 1);
        if (log.pending_rows() != 1 || fs::exists(file)) return 10;
        if (!limit_files_to(50)) return 3;
        session_at(log, 2);
        if (log.pending_rows() != 2 || fs::exists(file)) return 11;

        if (!limit_files_to(original.rlim_cur)) return 3;
        session_at(log, 3);
        if (log.pending_rows() != 0 || read_file(file) != HEADER + row_at(1) + row_at(2) + row_at(3)) return 12;

        // Only 10 bytes of the next row fit: they are cut off again.
        const auto size = fs::file_size(file);
        if (!limit_files_to(size + 10)) return 3;
        session_at(log, 4);
        if (log.pending_rows() != 1 || fs::file_size(file) != size) return 13;

        if (!limit_files_to(original.rlim_cur)) return 3;
        session_at(log, 5);
        if (log.pending_rows() != 0) return 14;
        const std::string waiting = "session log: could not save the session row yet (";
        if (child_errors.str() != waiting + "1 waiting)\n" + waiting + "2 waiting)\n" + waiting + "1 waiting)\n")
            return 15;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), HEADER + row_at(1) + row_at(2) + row_at(3) + row_at(4) + row_at(5));
}
#endif

}  // namespace
