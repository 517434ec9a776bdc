// SPDX-License-Identifier: Apache-2.0
#include "platform/fitted_display.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace boramsol {

FittedDisplay::FittedDisplay(std::unique_ptr<Display> window, PixelSize picture, Color background)
    : window_(std::move(window)), picture_size_(picture), background_(background) {
    if (!window_) throw std::invalid_argument("no window to show the picture in");
    if (picture.width <= 0 || picture.height <= 0) throw std::invalid_argument("a picture of no size");
}

Rect FittedDisplay::fit(PixelSize picture, PixelSize window) { return fit_picture(picture, window); }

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

}  // namespace boramsol
