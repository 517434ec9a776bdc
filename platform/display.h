// SPDX-License-Identifier: Apache-2.0
#pragma once
// The game's window and its event queue, each behind a small interface so that the
// engine runs the same with SDL's real window or with a surface in memory and
// scripted events. The frame clock is platform/frame_clock.h; the window that shows
// a picture scaled down, platform/fitted_display.h.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/rect.h"
#include "common/window_geometry.h"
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
    // Shows what was drawn on surface(). What was drawn stays on the surface until
    // it is drawn over (the game may present it again without drawing), except when
    // the window changes, which the event queue reports with a window event.
    virtual void present() = 0;
    // Closes the window; surface() is null from then on. Safe to repeat.
    virtual void close() = 0;
    // Shows the frame again when nothing was drawn on surface() since the last
    // present() (a display that converts the picture for the window may skip that).
    virtual void present_unchanged() { present(); }
    // The window's own size in pixels: the size of surface() unless the picture is
    // shown scaled; 0 x 0 when closed. Finger positions are fractions of it.
    virtual PixelSize window_pixels();
    // The picture's pixel under a pixel of the window: the same pixel unless the
    // picture is shown scaled. A point beside the picture maps outside it.
    virtual Point window_to_picture(Point window_point) const { return window_point; }
};

struct DisplayRequest {
    int width = 0;   // the picture the game draws
    int height = 0;
    bool resizable = false;
    std::string caption;
    // The window's own size when it differs from the picture's (0: the picture's),
    // and where its inside goes on the desktop (none: centred by SDL).
    int window_width = 0;
    int window_height = 0;
    std::optional<Point> position;
    // The desktop's work area that the window and its frame are to lie in, once the
    // window manager has told the frame's real size (none: left where it opened).
    std::optional<Rect> work_area;
};

// The primary display as SDL sees it. Starts SDL's video subsystem when it is not
// running yet and leaves it running; nullopt when there is no display or no desktop
// size. The usable bounds are left out when SDL cannot tell them.
std::optional<DisplayArea> query_display_area();

// Has SDL hand out a plain window surface that is shown with the windowing system's
// own image transfer, rather than one backed by a texture of a 3D renderer that SDL
// would otherwise set up for it on X11. The game draws everything in software: the
// renderer only adds start-up time, memory and, where the 3D driver itself works in
// software (a virtual screen, a machine without a graphics driver), most of a core
// for every frame. Only on X11, the one video driver where SDL can do either; the
// SDL_FRAMEBUFFER_ACCELERATION environment variable still decides when set. Call it
// after the video subsystem has started and before a window's surface is first asked
// for.
void prefer_plain_window_surface();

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
    void place_by_frame(Rect work_area, PixelSize size);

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

// Another display with something done after each frame it presents (the frame trace
// of the desktop program); nothing once it is closed.
class ObservedDisplay final : public Display {
public:
    ObservedDisplay(std::unique_ptr<Display> inner, std::function<void()> after_present)
        : inner_(std::move(inner)), after_present_(std::move(after_present)) {}
    SDL_Surface* surface() override { return inner_ ? inner_->surface() : nullptr; }
    void present() override;
    void close() override;
    void present_unchanged() override;
    PixelSize window_pixels() override { return inner_ ? inner_->window_pixels() : PixelSize{}; }
    Point window_to_picture(Point p) const override { return inner_ ? inner_->window_to_picture(p) : p; }

private:
    std::unique_ptr<Display> inner_;
    std::function<void()> after_present_;
    bool closed_ = false;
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

// Starts what the game needs of SDL: video, events and timers (throws
// std::runtime_error naming the failure when they cannot start, or when SDL found
// no screen and settled on its offscreen driver unasked), and sound when it can; a
// missing sound server does not stop the game.
void start_display_subsystems();

}  // namespace boramsol
