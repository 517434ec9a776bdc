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

SdlWindowDisplay::SdlWindowDisplay(const DisplayRequest& request) {
    const Uint32 flags = request.resizable ? SDL_WINDOW_RESIZABLE : 0;
    window_.reset(SDL_CreateWindow(request.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   request.width, request.height, flags));
    if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowTitle(window_.get(), request.caption.c_str());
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

void SdlFrameClock::tick(int fps) {
    // Counted in the performance counter's units so that 60 frames a second is
    // 16.67 ms, not 16 ms; the wait is rounded up so frames never come too fast.
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t frame_ticks = fps > 0 ? freq / static_cast<std::uint64_t>(fps) : 0;
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (started_ && now - last_tick_ < frame_ticks) {
        const std::uint64_t wait = frame_ticks - (now - last_tick_);
        SDL_Delay(static_cast<Uint32>((wait * 1000 + freq - 1) / freq));
        now = SDL_GetPerformanceCounter();
    }
    started_ = true;
    last_tick_ = now;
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
