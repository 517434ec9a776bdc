// SPDX-License-Identifier: Apache-2.0
#pragma once
// A window that shows a picture of a fixed size, scaled down as a whole when the
// window is smaller than the picture.

#include <SDL.h>

#include <memory>

#include "common/color.h"
#include "common/rect.h"
#include "common/window_geometry.h"
#include "platform/display.h"
#include "platform/sdl_handles.h"

namespace boramsol {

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

    // Where the picture lies in a window of the given size when it is shown scaled
    // (fit_picture).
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

}  // namespace boramsol
