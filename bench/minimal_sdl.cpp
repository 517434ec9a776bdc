// SPDX-License-Identifier: Apache-2.0
// The yardstick of the process benchmark: the least an SDL program does before its
// first picture is up, measured exactly like the game (bench/process_bench.sh).
// It starts video and events, opens a 1440 x 900 window (resizable, centred, with the
// same kind of window surface as the game's), fills its surface with the game's background colour and presents it. It
// then goes on presenting such frames on the game's frame clock until it is closed
// (window close or SIGTERM), so that it can run beside a whole game and be ended the
// same way; BORAMSOL_FRAME_TRACE gives it the game's frame trace.

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/frame_trace.h"
#include "platform/sdl_handles.h"

namespace {

constexpr int WIDTH = 1440;
constexpr int HEIGHT = 900;
constexpr int FPS = 60;

int fail(const char* what) {
    std::fprintf(stderr, "boramsol-minimal-sdl: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int, char**) {
    const std::unique_ptr<boramsol::FrameTrace> trace = boramsol::FrameTrace::from_environment();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL");
    // The same kind of window surface as the game's, so that the two compare.
    boramsol::prefer_plain_window_surface();
    int status = 0;
    {
        const boramsol::WindowPtr window(SDL_CreateWindow("boramsol-minimal-sdl", SDL_WINDOWPOS_CENTERED,
                                                          SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT,
                                                          SDL_WINDOW_RESIZABLE));
        if (!window) {
            status = fail("cannot open the window");
        } else {
            boramsol::SdlFrameClock clock;
            bool running = true;
            while (running) {
                SDL_Event event;
                while (SDL_PollEvent(&event) != 0) {
                    if (event.type == SDL_QUIT) running = false;
                }
                SDL_Surface* surface = SDL_GetWindowSurface(window.get());
                if (surface == nullptr) {
                    status = fail("cannot draw in the window");
                    break;
                }
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 252, 248, 240));
                SDL_UpdateWindowSurface(window.get());
                if (trace) trace->frame("minimal");
                clock.tick(FPS);
            }
        }
    }
    SDL_Quit();
    return status;
}
