#pragma once
// The game's window, its event queue and its frame clock, each behind a small
// interface so that the engine runs the same with SDL's real window or with a
// surface in memory, scripted events and a clock that never sleeps.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl_handles.h"

namespace boramsol {

// Where a frame is drawn and shown.
class Display {
public:
    virtual ~Display() = default;
    // The surface to draw the current frame on. A window's surface is replaced when
    // the window is resized, so this is asked anew for every frame and the pointer
    // is not kept across frames. Null when there is none (the display is closed).
    virtual SDL_Surface* surface() = 0;
    // Shows what was drawn on surface().
    virtual void present() = 0;
    // Closes the window; surface() is null from then on. Safe to repeat.
    virtual void close() = 0;
};

struct DisplayRequest {
    int width = 0;
    int height = 0;
    bool resizable = false;
    std::string caption;
};

// A real SDL window. The video subsystem must be running.
class SdlWindowDisplay final : public Display {
public:
    // Throws std::runtime_error when the window cannot be opened.
    explicit SdlWindowDisplay(const DisplayRequest& request);
    SDL_Surface* surface() override;
    void present() override;
    void close() override;
    SDL_Window* window() const { return window_.get(); }

private:
    WindowPtr window_;
};

// A surface in memory of the requested size, in the pixel format of a desktop
// window (32-bit RGB). For tests and tools; counts the frames presented.
class MemoryDisplay final : public Display {
public:
    explicit MemoryDisplay(const DisplayRequest& request);
    SDL_Surface* surface() override { return surface_.get(); }
    void present() override { ++presented_; }
    void close() override { surface_.reset(); }
    const DisplayRequest& request() const { return request_; }
    long long presented() const { return presented_; }

private:
    DisplayRequest request_;
    SurfacePtr surface_;
    long long presented_ = 0;
};

// The source of input events.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next pending event; false when none is pending.
    virtual bool poll(SDL_Event& event) = 0;
};

// SDL's own event queue.
class SdlEventSource final : public EventSource {
public:
    bool poll(SDL_Event& event) override { return SDL_PollEvent(&event) != 0; }
};

// Paces the frame loop.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Waits as long as needed so that frames come at most `fps` times a second. A
    // frame that took longer than its share is not made up for.
    virtual void tick(int fps) = 0;
};

// Waits on SDL's millisecond timer.
class SdlFrameClock final : public FrameClock {
public:
    void tick(int fps) override;

private:
    std::uint64_t last_tick_ = 0;
    bool started_ = false;
};

// Starts what the game needs of SDL: video, events and timers (throws
// std::runtime_error naming the failure when they cannot start, or when SDL found
// no screen and settled on its offscreen driver unasked), and sound when it can; a
// missing sound server does not stop the game.
void start_display_subsystems();

}  // namespace boramsol
