// SPDX-License-Identifier: Apache-2.0
#pragma once
// The sending's own thread. The game asks it to send ("after a game", "at start")
// and goes on at once; the thread runs one pass at a time, waits longer after each
// failure that trying again can mend, and ends promptly when the game closes (the
// pass in flight is told to stop and its request is bounded by a short timeout).
// What it did is plain data for the settings and the record view.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "session/local_time.h"
#include "sync/couch_client.h"

namespace boramsol {

// The wait before trying again after `failures` failed passes in a row (1, 2, ...):
// 5 s, doubled each time, at most 10 minutes.
std::chrono::milliseconds sync_backoff(std::size_t failures);

// How the sending thread waits: for the game's next request, or for that or a delay,
// whichever comes first. Tests hand in one whose delays pass at once.
class SenderWaits {
public:
    virtual ~SenderWaits() = default;
    // Returns when `woken()` holds (checked under `lock`, after each notification) or,
    // with a delay, when it has passed.
    virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      std::optional<std::chrono::milliseconds> delay, const std::function<bool()>& woken) = 0;
};

// The steady clock's waits.
class RealSenderWaits final : public SenderWaits {
public:
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
              std::optional<std::chrono::milliseconds> delay, const std::function<bool()>& woken) override;
};

struct SyncStatus {
    std::optional<LocalDateTime> last_sent;       // the end of the last pass that got everything through
    SyncFailure last_failure = SyncFailure::NONE;  // of the last pass; NONE once one got through
    std::size_t failures_in_a_row = 0;
    std::size_t passes = 0;
    bool sending = false;  // a pass is running
};

class SyncSender {
public:
    // One pass: sends whatever is waiting and says how it went; it should give up
    // soon after `stop` is requested (with CANCELLED).
    using Pass = std::function<SyncFailure(StopSignal stop)>;

    // `clock` tells the time of the last sending; `waits` outlives the sender.
    SyncSender(Pass pass, WallClock clock, SenderWaits& waits);
    ~SyncSender();  // stop()
    SyncSender(const SyncSender&) = delete;
    SyncSender& operator=(const SyncSender&) = delete;

    // Send now: never blocks on a pass. Requests made during a pass bring one more pass
    // after it; a request during the wait after a failure ends that wait.
    void request();
    // Ends the thread: the pass in flight is asked to stop; returns once it has.
    void stop();
    SyncStatus status() const;

private:
    void _run();

    Pass _pass;
    WallClock _clock;
    SenderWaits& _waits;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    bool _requested = false;
    bool _stopping = false;
    std::atomic<bool> _stop_flag{false};  // _stopping, for the pass in flight
    SyncStatus _status;
    std::thread _thread;  // last: started once everything it reads is there
};

}  // namespace boramsol
