#include "engine/desktop_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>

#include "engine/banner.h"
#include "engine/game.h"

namespace boramsol {

int run_desktop(const DesktopEntry& entry) {
    int status = 0;
    std::unique_ptr<ChoiceGame> game;
    auto report = [&](const char* what) {
        if (entry.error) *entry.error << "boramsol: " << what << '\n' << std::flush;
        status = 1;
    };
    try {
        if (entry.out) print_banner(*entry.out, get_platform());
        game = entry.make_game();
        game->run();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unexpected failure");
    }
    // Whichever way the game ended, its open session is written as stopped.
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    return status;
}

int run_desktop() {
    settings();  // the window and type sizes are fixed before anything is printed
    DesktopEntry entry;
    entry.make_game = [] { return std::make_unique<Game>(); };
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    entry.error = &std::cerr;
    return run_desktop(entry);
}

}  // namespace boramsol
