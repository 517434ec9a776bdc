// SPDX-License-Identifier: Apache-2.0
// Several programs appending to one log file at once (POSIX only: uses fork).

#include <gtest/gtest.h>

#ifndef _WIN32

#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session/shared_session_logger.h"
#include "tests/support/test_session_support.h"

using boramsol::SessionLogger;
using namespace session_test;

TEST(SessionLogConcurrency, ProgramsAppendingAtOnceLeaveOneHeaderAndWholeRows) {
    constexpr int CHILDREN = 8;
    constexpr int ROWS_EACH = 500;
    TempFolder tmp;
    const fs::path dir = tmp.path() / "session_logs";

    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < CHILDREN; ++child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte = 0;
            (void)!::read(gate[0], &byte, 1);  // returns once the parent closes the gate
            ::_exit(append_numbered_rows(dir, child, ROWS_EACH));
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate for every child at once
    for (const pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    expect_whole_rows_in_order(dir / (KEY + "_sessions.csv"), KEY, CHILDREN, ROWS_EACH);
}

// A program killed outright while it appends leaves whole rows behind: each kill lands
// before or after a row's one write, never inside it, and the next program's rows
// follow on cleanly.
TEST(SessionLogConcurrency, ProgramsKilledWhileAppendingLeaveOnlyWholeRows) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "session_logs";
    constexpr int ROUNDS = 12;
    for (int round = 0; round < ROUNDS; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ManualClock clock;
            SessionLogger log(KEY, options(dir, std::nullopt, clock, nullptr));
            for (long long i = 0;; ++i) {
                log.start();
                log.set_metric("correct_actions", round);
                log.set_metric("score", i);
                log.finish("stopped");
            }
        }
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(3000 + 1700 * round));  // a different moment each round
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    const auto lines = crlf_lines(read_file(dir / (KEY + "_sessions.csv")));
    ASSERT_TRUE(lines.has_value()) << "a partial line";
    ASSERT_GT(lines->size(), 1u);
    EXPECT_EQ((*lines)[0] + "\r\n", HEADER);
    int round = 0;
    long long next_score = 0;
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::vector<std::string> fields = split_fields((*lines)[i]);
        ASSERT_EQ(fields.size(), 12u) << (*lines)[i];
        ASSERT_EQ(fields[0], KEY) << (*lines)[i];
        // The rounds' rows come one after another, each round's counting up from 0.
        const int row_round = std::stoi(fields[7]);
        if (row_round != round) {
            ASSERT_GT(row_round, round) << (*lines)[i];
            round = row_round;
            next_score = 0;
        }
        ASSERT_EQ(std::stoll(fields[11]), next_score++) << (*lines)[i];
    }
}

#endif
