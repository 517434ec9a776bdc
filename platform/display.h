#pragma once
// The game's window, its event queue and its frame clock, each behind a small
// interface so that the engine runs the same with SDL's real window or with a
// surface in memory, scripted events and a clock that never sleeps.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/color.h"
#include "common/rect.h"
#include "platform/sdl_handles.h"

namespace boramsol {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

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

// Where a window of the given inside size goes so that it lies in the middle of the
// work area with its frame (left, top, right, bottom borders). When it cannot lie
// there whole, its inside is kept in the work area first, its top edge last of all.
Point place_in_work_area(Rect work_area, PixelSize window, int left, int top, int right, int bottom);

// The primary display: its whole size and the part that windows may use (less the
// task bars and panels that the desktop keeps for itself), in desktop pixels.
struct DisplayArea {
    PixelSize desktop;
    std::optional<Rect> usable;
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

// Shows a picture of a fixed size in a window that may be smaller than it (a small
// laptop screen, a window made smaller by hand). While the window holds the whole
// picture, surface() is the window's own and nothing differs from a plain window.
// When it is smaller in either direction, the game draws on a surface of the
// picture's size, and present() shows it scaled down smoothly as a whole, aspect
// kept, centred on the background colour; window_to_picture maps presses back.
class FittedDisplay final : public Display {
public:
    // Throws std::invalid_argument for a picture of no size.
    FittedDisplay(std::unique_ptr<Display> window, PixelSize picture, Color background);
    SDL_Surface* surface() override;
    void present() override;
    void present_unchanged() override;
    void close() override;
    PixelSize window_pixels() override;
    Point window_to_picture(Point window_point) const override;

    // Where the picture lies in a window of the given size when it is shown scaled:
    // the largest rectangle of the picture's aspect that fits, centred.
    static Rect fit(PixelSize picture, PixelSize window);
    // Whether the last surface() handed out the picture's own surface.
    bool scaled() const { return scaled_; }
    Display& window() { return *window_; }

private:
    void _follow(SDL_Surface* target);
    void _stretch(SDL_Surface* target);

    std::unique_ptr<Display> window_;
    PixelSize picture_size_;
    Color background_;
    SurfacePtr picture_;
    bool scaled_ = false;
    Rect shown_;  // where the picture went in the window, while scaled
    // The window surface the picture was last stretched onto, and its size.
    SDL_Surface* stretched_onto_ = nullptr;
    PixelSize stretched_size_;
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

// Starts what the game needs of SDL: video, events and timers (throws
// std::runtime_error naming the failure when they cannot start, or when SDL found
// no screen and settled on its offscreen driver unasked), and sound when it can; a
// missing sound server does not stop the game.
void start_display_subsystems();

}  // namespace boramsol
