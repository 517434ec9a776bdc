// SPDX-License-Identifier: Apache-2.0
#include "platform/frame_clock.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace boramsol {

std::uint64_t FramePacer::wait_after_frame(std::uint64_t now, int fps) {
    const std::uint64_t frame_ticks = fps > 0 ? ticks_per_second_ / static_cast<std::uint64_t>(fps) : 0;
    if (!started_ || frame_ticks == 0 || now >= due_) {
        // The first frame, no rate, or a frame that ran late: the next one is due a
        // whole frame from now.
        started_ = true;
        due_ = now + frame_ticks;
        return 0;
    }
    const std::uint64_t wait = due_ - now;
    due_ += frame_ticks;
    return wait;
}

void FramePacer::start_grid_at(std::uint64_t now, int fps) {
    const std::uint64_t frame_ticks = fps > 0 ? ticks_per_second_ / static_cast<std::uint64_t>(fps) : 0;
    started_ = true;
    due_ = now + frame_ticks;
}

int FramePacer::wait_ms_after_frame(std::uint64_t now, int fps) {
    const std::uint64_t wait = wait_after_frame(now, fps);
    if (ticks_per_second_ == 0) return 0;
    return static_cast<int>((wait * 1000 + ticks_per_second_ - 1) / ticks_per_second_);
}

SdlFrameClock::SdlFrameClock() : pacer_(SDL_GetPerformanceFrequency()) {}

void SdlFrameClock::tick(int fps) {
    // Counted in the performance counter's units so that 60 frames a second is
    // 16.67 ms, not 16 ms.
    const int ms = pacer_.wait_ms_after_frame(SDL_GetPerformanceCounter(), fps);
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

BrowserFrameClock::BrowserFrameClock(std::function<std::uint64_t()> now, std::uint64_t ticks_per_second,
                                     std::function<void(int)> return_to_browser,
                                     std::function<void(int, int)> rest_in_browser)
    : now_(std::move(now)),
      return_to_browser_(std::move(return_to_browser)),
      rest_in_browser_(std::move(rest_in_browser)),
      pacer_(ticks_per_second) {}

void BrowserFrameClock::tick(int fps) {
    const int ms = pacer_.wait_ms_after_frame(now_(), fps);
    if (return_to_browser_) return_to_browser_(ms);
}

void BrowserFrameClock::rest(int fps) {
    if (!rest_in_browser_) {
        tick(fps);
        return;
    }
    const int ms = pacer_.wait_ms_after_frame(now_(), fps);
    rest_in_browser_(ms, std::max(ms, LONGEST_REST_MS));
    // The rest ended when input came, off the grid: the frame that starts now (the
    // one that takes the input, such as an answer) is the first of a new grid and
    // still waits its share after its work, so that a message it shows lasts as
    // many frames' time as any other.
    pacer_.start_grid_at(now_(), fps);
}

}  // namespace boramsol
