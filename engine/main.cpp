// Desktop entry: banner, window, and a simple frame loop showing the title screen
// until the window is closed.

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "content/constants.h"
#include "content/language.h"
#include "engine/banner.h"
#include "platform/font.h"
#include "platform/platform_utils.h"
#include "platform/sdl_handles.h"

namespace {

using namespace boramsol;

void blit_centered(SDL_Surface* screen, const FontHandle& font, std::string_view text, Color color,
                   int center_x, int center_y) {
    SurfacePtr image = font.render(text, color);
    if (!image) return;
    SDL_Rect dst{center_x - image->w / 2, center_y - image->h / 2, image->w, image->h};
    SDL_BlitSurface(image.get(), nullptr, screen, &dst);
}

void run_title_screen() {
    const DisplaySettings& s = settings();
    print_banner();
    setup_sdl_environment();
    // Video, events and timers are what the game needs; a missing sound server
    // must not keep it from starting.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // optional

    WindowPtr window(SDL_CreateWindow(GAME_TITLE.data(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, s.SCREEN_WIDTH, s.SCREEN_HEIGHT,
                                      SDL_WINDOW_RESIZABLE));
    if (!window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());

    const FontHandle large = load_ui_font(s.FONT_SIZE_LARGE);
    const FontHandle medium = load_ui_font(s.FONT_SIZE_MEDIUM);
    const Uint64 frame_ms = 1000 / FPS;
    bool running = true;
    while (running) {
        const Uint64 frame_start = SDL_GetTicks64();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        // The window surface is replaced when the window is resized: fetch it each frame.
        SDL_Surface* screen = SDL_GetWindowSurface(window.get());
        if (screen) {
            const Color bg = COLORS.BACKGROUND;
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, bg.r, bg.g, bg.b));
            blit_centered(screen, large, GAME_TITLE, COLORS.BLACK, s.SCREEN_WIDTH / 2,
                          s.SCREEN_HEIGHT / 2 - large.line_size() / 2);
            blit_centered(screen, medium, GAME_SUBTITLE, COLORS.DARK_GRAY, s.SCREEN_WIDTH / 2,
                          s.SCREEN_HEIGHT / 2 + medium.line_size());
            SDL_UpdateWindowSurface(window.get());
        }
        const Uint64 spent = SDL_GetTicks64() - frame_start;
        if (spent < frame_ms) SDL_Delay(static_cast<Uint32>(frame_ms - spent));
    }
}

}  // namespace

int main(int, char**) {
    int status = 0;
    try {
        run_title_screen();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "boramsol: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "boramsol: unexpected failure\n");
        status = 1;
    }
    SDL_Quit();
    return status;
}
