// Desktop entry: banner, the game, its frame loop, and a clean-up that always
// finishes an open play session and shuts the display down.

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "content/constants.h"
#include "engine/banner.h"
#include "engine/game.h"

int main(int, char**) {
    using namespace boramsol;
    int status = 0;
    std::unique_ptr<Game> game;
    try {
        settings();  // the window and type sizes are fixed before anything is printed
        print_banner();
        game = std::make_unique<Game>();
        game->run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "boramsol: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "boramsol: unexpected failure\n");
        status = 1;
    }
    // Whichever way the game ended: its open session is written as stopped.
    if (game) game->_finish_session("stopped");
    game.reset();
    SDL_Quit();
    return status;
}
