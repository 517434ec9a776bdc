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

SdlWindowDisplay::SdlWindowDisplay(const DisplayRequest& request) {
    prefer_plain_window_surface();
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

void ObservedDisplay::present() {
    if (!inner_ || closed_) return;
    inner_->present();
    if (after_present_) after_present_();
}

void ObservedDisplay::close() {
    closed_ = true;
    if (inner_) inner_->close();
}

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

SdlFrameClock::SdlFrameClock() : pacer_(SDL_GetPerformanceFrequency()) {}

void SdlFrameClock::tick(int fps) {
    // Counted in the performance counter's units so that 60 frames a second is
    // 16.67 ms, not 16 ms. The sleep is rounded up to whole milliseconds, so a frame
    // never starts before it is due; what the rounding adds comes off the next wait.
    const std::uint64_t wait = pacer_.wait_after_frame(SDL_GetPerformanceCounter(), fps);
    if (wait == 0) return;
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    SDL_Delay(static_cast<Uint32>((wait * 1000 + freq - 1) / freq));
}

BrowserFrameClock::BrowserFrameClock(std::function<std::uint64_t()> now, std::uint64_t ticks_per_second,
                                     std::function<void(int)> return_to_browser)
    : now_(std::move(now)),
      ticks_per_second_(ticks_per_second > 0 ? ticks_per_second : 1),
      return_to_browser_(std::move(return_to_browser)),
      pacer_(ticks_per_second_) {}

void BrowserFrameClock::tick(int fps) {
    // Rounded up to whole milliseconds like the desktop clock's sleep; what the
    // rounding adds comes off the next wait.
    const std::uint64_t wait = pacer_.wait_after_frame(now_(), fps);
    const std::uint64_t ms = (wait * 1000 + ticks_per_second_ - 1) / ticks_per_second_;
    if (return_to_browser_) return_to_browser_(static_cast<int>(ms));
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
