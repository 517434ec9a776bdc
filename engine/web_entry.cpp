#include "engine/web_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>

#include "engine/banner.h"
#include "engine/game.h"
#include "platform/web_page.h"
#include "web/web_dom_overlay.h"

namespace boramsol {

void run_web(const WebEntry& entry) {
    std::unique_ptr<ChoiceGame> game;
    std::exception_ptr failure;
    try {
        if (entry.out) print_banner(*entry.out, get_platform());
        game = entry.make_game();
        if (entry.adapt) entry.adapt(*game);
        bool keep_running = true;
        while (keep_running) {
            keep_running = game->handle_events();
            game->update();
            game->draw();
            game->clock->tick(60);
            if (entry.yield) entry.yield();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    if (failure) std::rethrow_exception(failure);
}

void run_web() {
    settings();
    WebEntry entry;
    entry.make_game = [] {
        EngineEnvironment env = EngineEnvironment::standard();
        env.page = browser_page();
        return std::make_unique<Game>(std::move(env));
    };
    entry.adapt = [](ChoiceGame& game) { apply_web_dom_overlay(game, "kelvory_28"); };
    entry.yield = [] { yield_to_browser(0); };
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    run_web(entry);
}

}  // namespace boramsol
