// SPDX-License-Identifier: Apache-2.0
#include "sync/sync_sender.h"

#include <utility>

namespace boramsol {

// Runs sending passes one at a time on a thread the sender owns. request() and stop() set flags
// under the mutex and notify; _run() wakes on them, runs the pass and records its outcome in
// _status, from which the next turn works out how long to wait. stop() joins that thread, so it
// must not be called from inside a pass.
std::chrono::milliseconds sync_backoff(std::size_t failures) {
    constexpr std::chrono::milliseconds first{5000};
    constexpr std::chrono::milliseconds most{10 * 60 * 1000};
    std::chrono::milliseconds delay = first;
    // Failures 1, 2 and 3 give 5, 10 and 20 s; the eighth reaches 640 s and is cut to 600. The
    // loop ends at the limit, so a huge count cannot overflow.
    for (std::size_t i = 1; i < failures && delay < most; ++i) delay *= 2;
    return delay < most ? delay : most;
}

void RealSenderWaits::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           std::optional<std::chrono::milliseconds> delay, const std::function<bool()>& woken) {
    if (delay) {
        cv.wait_for(lock, *delay, woken);
    } else {
        cv.wait(lock, woken);
    }
}

SyncSender::SyncSender(Pass pass, WallClock clock, SenderWaits& waits)
    : _pass(std::move(pass)), _clock(std::move(clock)), _waits(waits),
      _thread([this] { _run(); }) {}

SyncSender::~SyncSender() { stop(); }

void SyncSender::request() {
    {
        const std::lock_guard lock(_mutex);
        _requested = true;
    }
    _cv.notify_all();
}

void SyncSender::stop() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
        _stop_flag = true;
    }
    _cv.notify_all();
    if (_thread.joinable()) _thread.join();
}

SyncStatus SyncSender::status() const {
    const std::lock_guard lock(_mutex);
    return _status;
}

void SyncSender::_run() {
    const StopSignal stop(_stop_flag);
    std::unique_lock lock(_mutex);
    for (;;) {
        // After a failure that may mend itself, a delay; otherwise the next request.
        std::optional<std::chrono::milliseconds> delay;
        if (_status.failures_in_a_row > 0 && sync_failure_retries(_status.last_failure))
            delay = sync_backoff(_status.failures_in_a_row);
        if (!_requested && !_stopping) _waits.wait(lock, _cv, delay, [this] { return _requested || _stopping; });
        if (_stopping) return;
        // A wait that ended without a request is the retry after a failure; a wait
        // for a request alone ends only with one.
        if (!_requested && !delay) continue;
        // Cleared before the pass starts, so a request made while it runs stays set and brings
        // another pass without a wait.
        _requested = false;
        _status.sending = true;
        // The pass runs without the mutex; otherwise request() and status() would block until it
        // ended.
        lock.unlock();

        SyncFailure failure = SyncFailure::CANCELLED;
        try {
            failure = _pass(stop);
        } catch (...) {
            failure = SyncFailure::SERVER_ERROR;  // a pass never ends the game
        }

        lock.lock();
        _status.sending = false;
        ++_status.passes;
        // A pass that ends after stop() is counted, but its outcome is not recorded.
        if (_stopping) return;
        _status.last_failure = failure;
        if (failure == SyncFailure::NONE) {
            _status.failures_in_a_row = 0;
            _status.last_sent = _clock();
        } else {
            ++_status.failures_in_a_row;
        }
    }
}

}  // namespace boramsol
