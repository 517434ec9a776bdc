// SPDX-License-Identifier: Apache-2.0
// The frame clock's arithmetic (frames due on a fixed grid, late frames not made up
// for) and the frame trace that the desktop program writes when asked to.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/frame_trace.h"
#include "tests/support/temp_folder.h"

namespace boramsol {
namespace {

using testing_support::TempFolder;

TEST(FramePacer, FramesAreDueOnAGridAndLateOnesStartANewOne) {
    // 600 ticks a second at 60 frames a second: a frame is 10 ticks.
    struct Step {
        std::uint64_t now;   // when the frame's work is done
        std::uint64_t wait;  // what the pacer asks for
    };
    const std::vector<Step> steps = {
        {0, 0},   // the first frame: nothing to wait for; the next is due at 10
        {3, 7},   // quick work: up to 10; the next is due at 20
        {13, 7},  // the wait ended 1 late (at 11), 2 of work: still up to 20, not 23
        {29, 1},  // up to 30
        {55, 0},  // later than 40, when it was due: no wait, and no catching up...
        {60, 5},  // ...the next is due a whole frame after the late one, at 65
        {75, 0},  // exactly when due
        {80, 5},
    };
    FramePacer pacer(600);
    for (const Step& step : steps) EXPECT_EQ(pacer.wait_after_frame(step.now, 60), step.wait) << "at " << step.now;

    FramePacer unpaced(600);
    for (std::uint64_t now : {0u, 1u, 2u}) EXPECT_EQ(unpaced.wait_after_frame(now, 0), 0u);
}

TEST(FramePacer, KeepsTheRateWithATimerThatWakesLate) {
    // A millisecond timer, as SDL_Delay is: waits are rounded up to whole
    // milliseconds and end a little after that. With frames of 1.3 ms of work, the
    // 600th frame after the first tick (which starts the grid) must still start ten
    // seconds after it, give or take the timer's lateness, and no two frames within
    // 15 ms of each other.
    constexpr std::uint64_t per_second = 1'000'000;  // microseconds
    constexpr std::uint64_t work = 1300;
    FramePacer pacer(per_second);
    std::uint64_t now = work;  // the first frame
    EXPECT_EQ(pacer.wait_after_frame(now, 60), 0u);
    const std::uint64_t grid_start = now;
    std::vector<std::uint64_t> starts;
    for (int frame = 0; frame < 600; ++frame) {
        now += work;
        const std::uint64_t wait = pacer.wait_after_frame(now, 60);
        if (wait > 0) now += (wait + 999) / 1000 * 1000 + 80;  // rounded up, woken late
        starts.push_back(now);
    }
    EXPECT_GE(starts.back() - grid_start, 10 * per_second - 1000);
    EXPECT_LE(starts.back() - grid_start, 10 * per_second + 1100);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 15'000u) << "frame " << i;
    }
}

std::vector<std::vector<std::string>> read_records(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> record;
        for (std::string field; fields >> field;) record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// In the browser the frame's wait is its one return to the browser: every tick
// gives the browser exactly one turn, for the grid's wait in whole milliseconds
// (rounded up), and a turn of 0 ms after a frame that ran late.
TEST(BrowserFrameClock, EveryTickReturnsToTheBrowserOnceForTheFramesWait) {
    std::uint64_t now = 0;
    std::vector<int> turns;
    // A microsecond counter: a frame at 60 a second is 16 666 ticks.
    BrowserFrameClock clock([&] { return now; }, 1000000, [&](int ms) { turns.push_back(ms); });
    const std::vector<std::pair<std::uint64_t, int>> steps = {
        {0, 0},            // the first frame
        {4000, 13},        // 12.67 ms to the next frame, rounded up
        {16666 + 16000, 1},  // 0.67 ms left
        {90000, 0},        // late: the browser still gets its turn, at once
        {90000 + 1000, 16},
    };
    for (const auto& [at, ms] : steps) {
        now = at;
        const std::size_t before = turns.size();
        clock.tick(60);
        ASSERT_EQ(turns.size(), before + 1) << "at " << at;
        EXPECT_EQ(turns.back(), ms) << "at " << at;
    }
}

// A rest is still the frame's one return to the browser: never shorter than the
// frame's share, and a quarter of a second at the longest. Without a way to rest
// it is an ordinary tick.
TEST(BrowserFrameClock, ARestLastsAtLeastTheFramesShareAndAtMostAQuarterSecond) {
    std::uint64_t now = 0;
    std::vector<int> turns;
    std::vector<std::pair<int, int>> rests;
    BrowserFrameClock clock([&] { return now; }, 1000000, [&](int ms) { turns.push_back(ms); },
                            [&](int least, int most) { rests.emplace_back(least, most); });
    clock.tick(60);
    now = 4000;
    clock.rest(60);
    now = 900000;  // resumed long after, on input: late on the grid, which starts anew
    clock.rest(60);
    now = 901000;
    clock.tick(60);
    EXPECT_EQ(turns, (std::vector<int>{0, 16}));
    EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{13, BrowserFrameClock::LONGEST_REST_MS},
                                                       {0, BrowserFrameClock::LONGEST_REST_MS}}));

    BrowserFrameClock plain([&] { return now; }, 1000000, [&](int ms) { turns.push_back(ms); });
    turns.clear();
    plain.rest(60);
    EXPECT_EQ(turns, (std::vector<int>{0}));
}

// A rest lasts until input comes, off the frame grid. The frame that then takes the
// input starts a new grid: a tick after its work waits the rest of its share, and the
// tick after that keeps to the same grid, so no frame after a rest comes early.
TEST(BrowserFrameClock, AfterARestTheGridStartsAgainFromTheFrameThatTookTheInput) {
    std::uint64_t now = 0;
    std::vector<int> turns;
    std::vector<std::pair<int, int>> rests;
    // A microsecond counter: a frame is 16 666 ticks.
    BrowserFrameClock clock([&] { return now; }, 1000000,
                            [&](int ms) {
                                turns.push_back(ms);
                                now += static_cast<std::uint64_t>(ms) * 1000;  // the turn takes its time
                            },
                            [&](int least, int most) {
                                rests.emplace_back(least, most);
                                now = 500000;  // input came half a second into the rest
                            });
    clock.tick(60);  // at 0: the first frame; the next is due at 16 666
    now = 2000;
    clock.tick(60);  // 14.67 ms to wait, rounded up: 15 (to 17 000); the next due at 33 332
    now += 3000;     // 20 000: the next frame's work is done, and the game is at rest
    clock.rest(60);  // at least the 13.33 ms left of its share (14), then until the input at 500 000
    now += 4000;     // 504 000: the frame that takes the input has done its work
    clock.tick(60);  // the rest of its share from 500 000: 12.67 ms, rounded up 13 (not 0)
    now += 2000;     // 519 000
    clock.tick(60);  // on the same new grid: due at 533 332, 14.33 ms, rounded up 15
    EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{14, BrowserFrameClock::LONGEST_REST_MS}}));
    EXPECT_EQ(turns, (std::vector<int>{0, 15, 13, 15}));
}

TEST(FrameTrace, RecordsEveryPresentedFrameWithItsStateAndThePeakMemoryAtTheEnd) {
    TempFolder temp;
    const auto file = temp.path() / "trace";
    const char* states[] = {"menu", "playing", "feedback"};
    {
        std::unique_ptr<FrameTrace> trace = FrameTrace::open(file.string().c_str());
        ASSERT_NE(trace, nullptr);
        int shown = 0;
        DisplayRequest request;
        request.width = 8;
        request.height = 8;
        ObservedDisplay display(std::make_unique<MemoryDisplay>(request),
                                [&] { trace->frame(states[shown++]); });
        ASSERT_NE(display.surface(), nullptr);
        trace->note("font", "34 0 /fonts/a face.ttf");
        trace->mark("ready");
        for (int i = 0; i < 3; ++i) display.present();
        display.close();
        EXPECT_EQ(display.surface(), nullptr);
        display.present();  // a closed window shows nothing, and nothing is traced
        EXPECT_EQ(shown, 3);
    }
    const auto records = read_records(file);
    ASSERT_EQ(records.size(), 7u);
    ASSERT_EQ(records[0].size(), 3u);
    EXPECT_EQ(records[0][0], "clock");
    EXPECT_EQ(records[1], (std::vector<std::string>{"font", "34", "0", "/fonts/a", "face.ttf"}));
    ASSERT_EQ(records[2].size(), 3u);
    EXPECT_EQ(records[2][0], "mark");
    EXPECT_EQ(records[2][2], "ready");
    long long last = std::stoll(records[0][1]);
    EXPECT_GE(std::stoll(records[2][1]), last);
    last = std::stoll(records[2][1]);
    for (int i = 0; i < 3; ++i) {
        const auto& frame = records[3 + i];
        ASSERT_EQ(frame.size(), 3u);
        EXPECT_EQ(frame[0], "frame");
        EXPECT_EQ(frame[2], states[i]);
        EXPECT_GE(std::stoll(frame[1]), last);
        last = std::stoll(frame[1]);
    }
    ASSERT_EQ(records[6].size(), 3u);
    EXPECT_EQ(records[6][0], "exit");
    EXPECT_GE(std::stoll(records[6][1]), last);
    EXPECT_GT(std::stol(records[6][2]), 0) << "peak resident memory in kB";
}

#ifdef _WIN32
// Windows keeps no empty variables: setting one to "" removes it.
void setenv(const char* name, const char* value, int) { _putenv_s(name, value); }
void unsetenv(const char* name) { _putenv_s(name, ""); }
#endif

TEST(FrameTrace, IsOffUnlessTheVariableNamesAFileThatOpens) {
    TempFolder temp;
    const char* saved = std::getenv(FRAME_TRACE_VARIABLE);
    const std::string saved_value = saved != nullptr ? saved : "";
    unsetenv(FRAME_TRACE_VARIABLE);
    EXPECT_EQ(FrameTrace::from_environment(), nullptr);
    setenv(FRAME_TRACE_VARIABLE, "", 1);
    EXPECT_EQ(FrameTrace::from_environment(), nullptr);
    setenv(FRAME_TRACE_VARIABLE, (temp.path() / "no" / "such" / "folder").string().c_str(), 1);
    EXPECT_EQ(FrameTrace::from_environment(), nullptr);
    setenv(FRAME_TRACE_VARIABLE, (temp.path() / "trace").string().c_str(), 1);
    EXPECT_NE(FrameTrace::from_environment(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "trace"));
    if (saved != nullptr) {
        setenv(FRAME_TRACE_VARIABLE, saved_value.c_str(), 1);
    } else {
        unsetenv(FRAME_TRACE_VARIABLE);
    }
}

}  // namespace
}  // namespace boramsol
