// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "session/log_merge.h"

using boramsol::merge_log;

namespace {

const std::string H = "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
                      "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

std::string row(int minute, int correct = 1) {
    const std::string m = (minute < 10 ? "0" : "") + std::to_string(minute);
    return "kelvory_28_boramsol,stopped,2026-12-18T10:" + m + ":00,2026-12-18T10:" + m + ":30,30,ko,0," +
           std::to_string(correct) + ",0,0,0," + std::to_string(correct) + "\r\n";
}

}  // namespace

TEST(LogMerge, AddsTheCopysNewRowsOnceAndKeepsEveryStoredByte) {
    const std::string r1 = row(1), r2 = row(2), r3 = row(3);
    struct Case {
        const char* what;
        std::string stored;
        std::string copy;
        std::optional<std::size_t> known;
        std::string merged;
    };
    const std::vector<Case> cases = {
        {"a first copy onto an empty storage", "", H + r1, 0, H + r1},
        {"two tabs begun on an empty storage: the header once", H + r2, H + r1, 0, H + r2 + r1},
        {"the same loaded rows in two tabs, each adding one", H + r1 + r2, H + r1 + r3, (H + r1).size(),
         H + r1 + r2 + r3},
        {"two games that wrote identical rows are both kept", H + r1 + r2, H + r1 + r2, (H + r1).size(),
         H + r1 + r2 + r2},
        {"a copy that is a prefix of the stored log adds nothing", H + r1 + r2, H + r1, (H + r1).size(),
         H + r1 + r2},
        {"a copy that is the stored log adds nothing", H + r1, H + r1, (H + r1).size(), H + r1},
        {"rows the storage does not have yet", H + r1, H + r1 + r2 + r3, (H + r1).size(), H + r1 + r2 + r3},
        {"a lost storage gets the whole copy back", "", H + r1 + r2, (H + r1).size(), H + r1 + r2},
        {"a storage begun anew keeps its rows and gets those it lacks", H + r3, H + r1 + r2,
         (H + r1).size(), H + r3 + r1 + r2},
        {"a copy of unknown origin adds only the rows not held", H + r1 + r2, H + r1 + r3, std::nullopt,
         H + r1 + r2 + r3},
        {"unknown origin: a row held once but copied twice comes once more", H + r1, H + r1 + r1, std::nullopt,
         H + r1 + r1},
        {"a known length past the copy's end counts as unknown", H + r1, H + r1 + r2, 9999, H + r1 + r2},
        {"a cut-off last stored line gets its line end before the rows", H + "kelvory_28_bo", H + r1, 0,
         H + "kelvory_28_bo\r\n" + r1},
        {"a last stored line cut between CR and LF", H + r1.substr(0, r1.size() - 1), H + r2, 0,
         H + r1 + r2},
        {"a cut-off line of a copy of unknown origin matches the whole one", H + r1,
         H + r1.substr(0, r1.size() - 2), std::nullopt, H + r1},
        {"line ends and bytes come as they are (LF only, quotes, UTF-8)", H + "a\n",
         H + "a\n\"보람,솔\"\r\nb\n", (H + "a\n").size(), H + "a\n\"보람,솔\"\r\nb\n"},
        {"an empty copy", H + r1, "", 0, H + r1},
        {"both empty", "", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(merge_log(c.stored, c.copy, c.known), c.merged);
    }
}

// Three tabs each load the stored log, then write and save rows, in every possible
// order of those steps: the stored log ends with every row once, in the order the
// rows were saved, even when the tabs' rows are byte for byte the same.
TEST(LogMerge, AnyOrderOfThreeTabsKeepsEveryRowOnceInTheOrderSaved) {
    struct Tab {
        std::string file;
        std::size_t known = 0;
        int written = 0;
    };
    for (bool same_rows : {false, true}) {
        // Each tab takes three steps: load, then two rows, each saved at once.
        std::vector<int> steps = {0, 0, 0, 1, 1, 1, 2, 2, 2};
        int orders = 0;
        do {
            SCOPED_TRACE(same_rows ? "identical rows" : "distinct rows");
            std::string stored;
            std::string expected = H;
            std::vector<Tab> tabs(3);
            std::vector<int> taken(3, 0);
            for (int t : steps) {
                Tab& tab = tabs[static_cast<std::size_t>(t)];
                if (taken[static_cast<std::size_t>(t)]++ == 0) {
                    tab.file = stored;
                    tab.known = stored.size();
                    continue;
                }
                const std::string r = same_rows ? row(7) : row(10 * t + ++tab.written);
                if (tab.file.empty()) tab.file = H;  // the game's header for a new file
                tab.file += r;
                stored = merge_log(stored, tab.file, tab.known);
                tab.file = stored;  // the tab goes on from the merged log
                tab.known = stored.size();
                expected += r;
            }
            ASSERT_EQ(stored, expected) << "order " << orders;
            ++orders;
        } while (std::next_permutation(steps.begin(), steps.end()));
    }
}
