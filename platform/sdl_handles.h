// SPDX-License-Identifier: Apache-2.0
#pragma once
// Owning handles for SDL objects: each one frees its object exactly once.

#include <SDL.h>
#include <memory>

namespace boramsol {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct WindowDeleter {
    void operator()(SDL_Window* w) const noexcept { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

}  // namespace boramsol
