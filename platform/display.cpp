// SPDX-License-Identifier: Apache-2.0
#include "platform/display.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace boramsol {

namespace {

// SDL falls back on its offscreen driver by itself when no screen answers (no
// DISPLAY, say). A window there is never seen: the game would run on invisibly until
// killed. That driver is fine only when SDL_VIDEODRIVER asks for it by name.
bool fell_back_on_offscreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string(driver) != "offscreen") return false;
    const char* asked = SDL_GetHint("SDL_VIDEODRIVER");
    if (asked == nullptr) return true;
    std::string names(asked);
    for (char& c : names) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return names.find("offscreen") == std::string::npos;
}

}  // namespace

void prefer_plain_window_surface() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string(driver) == "x11") {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
}

std::optional<DisplayArea> query_display_area() {
    // Only video is started here: a full start fails as a whole when, say, no sound
    // server answers, and that must not cost the player a window fitted to the desktop.
    // The game starts the other subsystems itself when it opens the window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::nullopt;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return std::nullopt;
    DisplayArea area;
    area.desktop = {mode.w, mode.h};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        area.usable = Rect{usable.x, usable.y, usable.w, usable.h};
    }
    return area;
}

PixelSize Display::window_pixels() {
    SDL_Surface* s = surface();
    return s ? PixelSize{s->w, s->h} : PixelSize{};
}

SdlWindowDisplay::SdlWindowDisplay(const DisplayRequest& request) {
    prefer_plain_window_surface();
    const Uint32 flags = request.resizable ? SDL_WINDOW_RESIZABLE : 0;
    const int width = request.window_width > 0 ? request.window_width : request.width;
    const int height = request.window_height > 0 ? request.window_height : request.height;
    const int x = request.position ? request.position->x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = request.position ? request.position->y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    window_.reset(SDL_CreateWindow(request.caption.c_str(), x, y, width, height, flags));
    if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowTitle(window_.get(), request.caption.c_str());
    if (request.work_area) place_by_frame(*request.work_area, {width, height});
}

void SdlWindowDisplay::place_by_frame(Rect work_area, PixelSize size) {
    // Window managers differ in whether the position asked for is the frame's or the
    // inside's, and the frame's size is known only once the window manager has put
    // one around the window (at once on Windows, a moment after the window shows on
    // X11). Without a frame, after a short wait, the window stays where it opened,
    // with room kept for a frame of the usual size.
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0 &&
            (top | left | bottom | right) != 0) {
            const Point at = place_in_work_area(work_area, size, left, top, right, bottom);
            SDL_SetWindowPosition(window_.get(), at.x, at.y);
            return;
        }
        SDL_PumpEvents();  // what arrives stays queued for the game
        SDL_Delay(10);
    }
}

SDL_Surface* SdlWindowDisplay::surface() {
    if (!window_) return nullptr;
    SDL_Surface* s = SDL_GetWindowSurface(window_.get());
    if (!s) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    return s;
}

void SdlWindowDisplay::present() {
    if (window_) SDL_UpdateWindowSurface(window_.get());
}

void SdlWindowDisplay::close() { window_.reset(); }

MemoryDisplay::MemoryDisplay(const DisplayRequest& request)
    : request_(request),
      surface_(SDL_CreateRGBSurfaceWithFormat(0, request.width > 0 ? request.width : 1,
                                              request.height > 0 ? request.height : 1, 32,
                                              SDL_PIXELFORMAT_RGB888)) {
    if (!surface_) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
}

void ObservedDisplay::present_unchanged() {
    if (!inner_ || closed_) return;
    inner_->present_unchanged();
    if (after_present_) after_present_();
}

void ObservedDisplay::present() {
    if (!inner_ || closed_) return;
    inner_->present();
    if (after_present_) after_present_();
}

void ObservedDisplay::close() {
    closed_ = true;
    if (inner_) inner_->close();
}

void start_display_subsystems() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    }
    if (fell_back_on_offscreen()) throw std::runtime_error("cannot start the display: no screen to show the window on");
    // Optional: the game makes no sound yet, and a machine without a sound server
    // must still be able to play.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) SDL_InitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace boramsol
