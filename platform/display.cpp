#include "platform/display.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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

Point place_in_work_area(Rect work_area, PixelSize window, int left, int top, int right, int bottom) {
    const int frame_w = window.width + left + right;
    const int frame_h = window.height + top + bottom;
    auto axis = [](int start, int length, int frame, int before, int after, int inside) {
        int at = start + Rect::floor_half(length - frame) + before;
        at = std::max(at, start + before);                       // the frame's top or left edge in
        at = std::min(at, start + length - after - inside);      // the inside's far edge in
        return std::max(at, start);                              // the inside's near edge in, above all
    };
    return {axis(work_area.x, work_area.width, frame_w, left, right, window.width),
            axis(work_area.y, work_area.height, frame_h, top, bottom, window.height)};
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

FittedDisplay::FittedDisplay(std::unique_ptr<Display> window, PixelSize picture, Color background)
    : window_(std::move(window)), picture_size_(picture), background_(background) {
    if (!window_) throw std::invalid_argument("no window to show the picture in");
    if (picture.width <= 0 || picture.height <= 0) throw std::invalid_argument("a picture of no size");
}

Rect FittedDisplay::fit(PixelSize picture, PixelSize window) {
    if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0) return {};
    // The side that limits the scale takes the window's whole length; the other one
    // follows the picture's aspect, rounded down, never below one pixel.
    const double scale = std::min(static_cast<double>(window.width) / picture.width,
                                  static_cast<double>(window.height) / picture.height);
    const int w = std::clamp(static_cast<int>(std::floor(picture.width * scale + 1e-9)), 1, window.width);
    const int h = std::clamp(static_cast<int>(std::floor(picture.height * scale + 1e-9)), 1, window.height);
    return {(window.width - w) / 2, (window.height - h) / 2, w, h};
}

void FittedDisplay::_follow(SDL_Surface* target) {
    if (target->w >= picture_size_.width && target->h >= picture_size_.height) {
        scaled_ = false;
        return;
    }
    // The picture is drawn in the window's own pixel format, so that scaling it is
    // one pass with no conversion.
    if (!picture_ || picture_->format->format != target->format->format) {
        picture_.reset(SDL_CreateRGBSurfaceWithFormat(0, picture_size_.width, picture_size_.height, 32,
                                                      target->format->format));
        if (!picture_) throw std::runtime_error(std::string("cannot make the picture's surface: ") + SDL_GetError());
        stretched_onto_ = nullptr;
    }
    scaled_ = true;
    shown_ = fit(picture_size_, {target->w, target->h});
}

SDL_Surface* FittedDisplay::surface() {
    SDL_Surface* target = window_->surface();
    if (!target) {
        scaled_ = false;
        return nullptr;
    }
    _follow(target);
    return scaled_ ? picture_.get() : target;
}

void FittedDisplay::_stretch(SDL_Surface* target) {
    shown_ = fit(picture_size_, {target->w, target->h});
    const Uint32 bg = SDL_MapRGB(target->format, background_.r, background_.g, background_.b);
    // The bands beside the picture (a window of another aspect than the picture's).
    const SDL_Rect bands[4] = {
        {0, 0, target->w, shown_.y},
        {0, shown_.bottom(), target->w, target->h - shown_.bottom()},
        {0, shown_.y, shown_.x, shown_.height},
        {shown_.right(), shown_.y, target->w - shown_.right(), shown_.height},
    };
    for (const SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0) SDL_FillRect(target, &band, bg);
    }
    // Smoothly (averaging neighbours) where SDL can; otherwise by nearest pixels.
    SDL_Rect to{shown_.x, shown_.y, shown_.width, shown_.height};
    if (picture_->format->BytesPerPixel != 4 || SDL_SoftStretchLinear(picture_.get(), nullptr, target, &to) != 0) {
        SDL_BlitScaled(picture_.get(), nullptr, target, &to);
    }
    stretched_onto_ = target;
    stretched_size_ = {target->w, target->h};
}

void FittedDisplay::present() {
    if (scaled_ && picture_) {
        SDL_Surface* target = window_->surface();
        if (!target) return;
        _stretch(target);
    }
    window_->present();
}

void FittedDisplay::present_unchanged() {
    // The window still shows the scaled picture unless its surface was replaced.
    if (scaled_ && picture_) {
        SDL_Surface* target = window_->surface();
        if (!target) return;
        if (target != stretched_onto_ || stretched_size_ != PixelSize{target->w, target->h}) _stretch(target);
    }
    window_->present_unchanged();
}

void FittedDisplay::close() {
    window_->close();
    picture_.reset();
    scaled_ = false;
    stretched_onto_ = nullptr;
}

PixelSize FittedDisplay::window_pixels() {
    // Asked before a press is mapped: the window may have changed size since the
    // last frame was drawn.
    SDL_Surface* target = window_->surface();
    if (!target) return {};
    _follow(target);
    return {target->w, target->h};
}

Point FittedDisplay::window_to_picture(Point p) const {
    if (!scaled_ || shown_.width <= 0 || shown_.height <= 0) return p;
    // Through the middle of the window's pixel, rounded down onto the picture's.
    const double x = (p.x - shown_.x + 0.5) * picture_size_.width / shown_.width;
    const double y = (p.y - shown_.y + 0.5) * picture_size_.height / shown_.height;
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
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
