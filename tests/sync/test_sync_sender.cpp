// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sync/sync_sender.h"

using namespace boramsol;
using namespace std::chrono_literals;

namespace {

// Waits whose delays pass at once, each one noted.
class InstantWaits final : public SenderWaits {
public:
    // With a delay this returns at once, `lock` still held, without asking `woken`, so a retry
    // follows immediately. Without one it really blocks until `woken` holds, which is how a test
    // sees that the sender has gone idle.
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
              std::optional<std::chrono::milliseconds> delay, const std::function<bool()>& woken) override {
        if (delay) {
            // A mutex apart from the caller's `lock`: the sender's thread adds here while the
            // test's thread reads through delays().
            const std::lock_guard noted(_mutex);
            _delays.push_back(*delay);
            return;
        }
        cv.wait(lock, woken);
    }
    std::vector<std::chrono::milliseconds> delays() const {
        const std::lock_guard noted(_mutex);
        return _delays;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::chrono::milliseconds> _delays;
};

// A fixed clock, so that last_sent can be compared exactly.
const LocalDateTime NOON{2027, 1, 3, 12, 0, 0, 0};

// Until `done()` holds, for a few seconds at most.
template <typename F>
bool eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The condition is asked before the deadline, so one that already holds returns without
    // sleeping. A timeout gives false and lets the test fail instead of hang.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A gate a pass waits at until the test opens it (or the sender stops).
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // Counts arrivals and is never lowered. It is atomic because tests read it without taking `m`.
    std::atomic<int> waiting{0};
    // Whether it was opened (false: the sender stopped first).
    bool pass(StopSignal stop) {
        // Stopping does not notify this condition variable, so the loop wakes every millisecond to
        // look at the stop signal itself.
        std::unique_lock lock(m);
        ++waiting;
        while (!open && !stop.stop_requested()) cv.wait_for(lock, 1ms);
        return open;
    }
    void release() {
        {
            // Set under the mutex, so a pass between its check and its wait cannot miss it. The
            // gate stays open, and later passes go straight through.
            const std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST(SyncBackoff, DoublesFromFiveSecondsUpToTenMinutes) {
    // The delay is 5 s doubled for each further failure: the 7th gives 5 * 64 = 320 s, the 8th
    // would give 640 s and is held at 600 s. A million failures must not overflow the doubling.
    const std::pair<std::size_t, std::chrono::milliseconds> cases[] = {
        {1, 5s}, {2, 10s}, {3, 20s}, {7, 320s}, {8, 600s}, {9, 600s}, {1000000, 600s}};
    for (const auto& [failures, delay] : cases) EXPECT_EQ(sync_backoff(failures), delay) << failures;
}

TEST(SyncSender, BacksOffAfterEachFailureThatMayMendAndSaysWhenItLastSent) {
    // `waits` and `calls` are declared before the sender, so they are destroyed after it and its
    // thread never uses dead objects.
    InstantWaits waits;
    std::atomic<int> calls{0};
    SyncSender sender(
        [&](StopSignal) { return ++calls <= 3 ? SyncFailure::UNREACHABLE : SyncFailure::NONE; },
        [] { return NOON; }, waits);
    EXPECT_EQ(sender.status().passes, 0u);
    EXPECT_FALSE(sender.status().last_sent);
    sender.request();
    // One request leads to all four passes: three failures, each retried without being asked, and
    // the success.
    ASSERT_TRUE(eventually([&] { return sender.status().passes == 4; }));
    EXPECT_EQ(waits.delays(), (std::vector<std::chrono::milliseconds>{5s, 10s, 20s}));
    const SyncStatus s = sender.status();
    EXPECT_EQ(s.last_failure, SyncFailure::NONE);
    EXPECT_EQ(s.failures_in_a_row, 0u);
    EXPECT_EQ(s.last_sent, NOON);
    // Once everything got through it waits for the next request, with no timer.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 4);
    EXPECT_EQ(waits.delays().size(), 3u);
}

TEST(SyncSender, AWrongCodeWaitsForTheNextRequestInsteadOfRetrying) {
    InstantWaits waits;
    std::atomic<int> calls{0};
    SyncSender sender([&](StopSignal) { ++calls; return SyncFailure::UNAUTHORIZED; }, [] { return NOON; },
                      waits);
    sender.request();
    ASSERT_TRUE(eventually([&] { return sender.status().passes == 1; }));
    // Time for a wrong extra pass to show itself.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(waits.delays().empty());
    const SyncStatus s = sender.status();
    EXPECT_EQ(s.last_failure, SyncFailure::UNAUTHORIZED);
    // It counts as a failure, although no timed wait follows it.
    EXPECT_EQ(s.failures_in_a_row, 1u);
    EXPECT_FALSE(s.last_sent);
    sender.request();
    ASSERT_TRUE(eventually([&] { return sender.status().passes == 2; }));
}

TEST(SyncSender, RequestsDuringAPassNeverWaitAndBringOneMorePass) {
    InstantWaits waits;
    Gate gate;
    std::atomic<int> calls{0};
    SyncSender sender(
        [&](StopSignal stop) {
            ++calls;
            gate.pass(stop);
            return SyncFailure::NONE;
        },
        [] { return NOON; }, waits);
    sender.request();
    ASSERT_TRUE(eventually([&] { return gate.waiting == 1; }));
    EXPECT_TRUE(sender.status().sending);
    // Three requests, but two passes in all: those made during a pass merge into a single one
    // after it.
    for (int i = 0; i < 3; ++i) sender.request();  // returns while the pass is held
    gate.release();
    ASSERT_TRUE(eventually([&] { return sender.status().passes == 2; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_FALSE(sender.status().sending);
}

TEST(SyncSender, StoppingDuringAPassTellsThePassAndEndsTheThread) {
    RealSenderWaits waits;
    Gate gate;
    std::atomic<bool> told{false};
    auto sender = std::make_unique<SyncSender>(
        [&](StopSignal stop) {
            const bool opened = gate.pass(stop);
            // True only if the pass left the gate because of the stop and not because it was
            // opened.
            told = !opened && stop.stop_requested();
            return SyncFailure::CANCELLED;
        },
        [] { return NOON; }, waits);
    sender->request();
    ASSERT_TRUE(eventually([&] { return gate.waiting == 1; }));
    sender->stop();  // would hang here if the pass were not told
    // Read right after stop(), so the pass has to be over by the time stop() returns.
    EXPECT_TRUE(told);
    sender->request();  // after stopping: nothing runs, nothing blocks
    sender.reset();
}

TEST(SyncSender, StopsDuringTheWaitAfterAFailureAndWhenIdle) {
    RealSenderWaits waits;  // the real 5 s back-off: stopping must not wait it out
    std::atomic<int> calls{0};
    {
        SyncSender failing([&](StopSignal) { ++calls; return SyncFailure::TIMEOUT; }, [] { return NOON; },
                           waits);
        failing.request();
        // Once the pass is counted, the sender is in its back-off or about to enter it. The end of
        // the block then destroys it there.
        ASSERT_TRUE(eventually([&] { return failing.status().passes == 1; }));
    }
    EXPECT_EQ(calls.load(), 1);
    { SyncSender idle([](StopSignal) { return SyncFailure::NONE; }, [] { return NOON; }, waits); }
}

TEST(SyncSender, APassThatThrowsIsAFailureAndTheSenderGoesOn) {
    InstantWaits waits;
    std::atomic<int> calls{0};
    SyncSender sender(
        [&](StopSignal) -> SyncFailure {
            // An exception that left the sender's thread would end the whole program, so it has to
            // be caught and treated as a failure that is retried after 5 s.
            if (++calls == 1) throw std::runtime_error("disk");
            return SyncFailure::NONE;
        },
        [] { return NOON; }, waits);
    sender.request();
    ASSERT_TRUE(eventually([&] { return sender.status().passes == 2; }));
    EXPECT_EQ(waits.delays(), (std::vector<std::chrono::milliseconds>{5s}));
    EXPECT_EQ(sender.status().last_failure, SyncFailure::NONE);
}
