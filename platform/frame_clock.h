// SPDX-License-Identifier: Apache-2.0
#pragma once
// The frame clock that paces the game's frame loop, behind a small interface so that
// the engine runs the same with SDL's timer, the browser's turns or a clock in tests
// that never sleeps; and the grid of frames that each real clock waits on.

#include <cstdint>
#include <functional>

namespace boramsol {

// Paces the frame loop.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Waits as long as needed so that frames come at most `fps` times a second. A
    // frame that took longer than its share is not made up for.
    virtual void tick(int fps) = 0;
    // The wait after a frame when the game is at rest: nothing counts down and no
    // input is waiting, so every frame until the next input would look the same and
    // change nothing. A clock may then wait longer than one frame, until input comes
    // (never less than tick would). By default it is tick.
    virtual void rest(int fps) { tick(fps); }
};

// When the next frame is due, counted in the ticks of some counter. Frames are due on
// a fixed grid of 1/fps steps, so a wait that ends a little late (timers wake up to a
// millisecond after the time asked for) is taken off the next one and the rate stays
// at fps. A frame that ends after its successor was due starts a new grid from its
// end: the time it lost is not made up for with frames in quick succession.
class FramePacer {
public:
    explicit FramePacer(std::uint64_t ticks_per_second) : ticks_per_second_(ticks_per_second) {}
    // Called when a frame's work is done, at counter reading `now`; gives the ticks to
    // wait before the next frame starts (0: start it at once).
    std::uint64_t wait_after_frame(std::uint64_t now, int fps);
    // The same wait in whole milliseconds, rounded up so that a frame never starts
    // before it is due; what the rounding adds comes off the next wait.
    int wait_ms_after_frame(std::uint64_t now, int fps);
    // A frame starts at `now` after a wait that was not on the grid (a rest until
    // input came): the grid starts again from it, so that this frame, too, waits
    // for its whole share once its work is done.
    void start_grid_at(std::uint64_t now, int fps);

private:
    std::uint64_t ticks_per_second_;
    std::uint64_t due_ = 0;
    bool started_ = false;
};

// Sleeps on SDL's millisecond timer until the next frame is due (never busy-waits).
class SdlFrameClock final : public FrameClock {
public:
    SdlFrameClock();
    void tick(int fps) override;

private:
    FramePacer pacer_;
};

// The browser's frame clock. A page cannot sleep without giving the browser its
// turn, so the wait of each frame is spent there: every tick hands control back to
// the browser exactly once, for as long as the frame grid asks (0 ms for a frame
// that ran late, which still lets the page run and paint), then carries on.
//
// At rest the one return lasts until input comes: the page would otherwise wake the
// game 60 times a second for frames that change nothing, which on a phone costs
// more than everything the game draws.
class BrowserFrameClock final : public FrameClock {
public:
    // The longest rest, in milliseconds: a wake-up that never came costs at most this.
    static constexpr int LONGEST_REST_MS = 250;

    // `now` reads a counter of `ticks_per_second`; `return_to_browser(ms)` gives the
    // browser its turn for about ms milliseconds; `rest_in_browser(least, most)` gives
    // it for at least `least` ms and then until input arrives, `most` ms at the
    // longest (empty: a rest is an ordinary tick).
    BrowserFrameClock(std::function<std::uint64_t()> now, std::uint64_t ticks_per_second,
                      std::function<void(int)> return_to_browser,
                      std::function<void(int, int)> rest_in_browser = {});
    void tick(int fps) override;
    void rest(int fps) override;

private:
    std::function<std::uint64_t()> now_;
    std::function<void(int)> return_to_browser_;
    std::function<void(int, int)> rest_in_browser_;
    FramePacer pacer_;
};

}  // namespace boramsol
