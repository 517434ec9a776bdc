// SPDX-License-Identifier: Apache-2.0
#include "engine/desktop_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "engine/banner.h"
#include "engine/game.h"
#include "platform/frame_trace.h"
#include "platform/screen_settings.h"
#include "platform/system_ending.h"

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
        // Logging off or shutting down with a game open still writes its row.
        set_system_ending_handler([&game] {
            if (game) game->_finish_session("stopped");
        });
        game->run();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unexpected failure");
    }
    // Whichever way the game ended, its open session is written as stopped.
    set_system_ending_handler(nullptr);
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    return status;
}

namespace {

// The game with every presented frame written to `trace`, with the state it showed,
// and the fonts it loaded noted.
std::unique_ptr<ChoiceGame> make_traced_game(FrameTrace& trace) {
    EngineEnvironment environment = EngineEnvironment::standard();
    // The window opens inside the game's constructor; its frames name the state of
    // the game once that exists.
    auto shown = std::make_shared<const ChoiceGame*>(nullptr);
    environment.open_display = [open = std::move(environment.open_display), &trace,
                                shown](const DisplayRequest& request) -> std::unique_ptr<Display> {
        return std::make_unique<ObservedDisplay>(open(request), [&trace, shown] {
            trace.frame(*shown != nullptr ? (*shown)->state : std::string_view("starting"));
        });
    };
    auto game = std::make_unique<Game>(std::move(environment));
    *shown = game.get();
    trace.mark("game-made");
    if (game->ui_renderer) {
        for (const FontHandle* font : {&game->ui_renderer->font_large, &game->ui_renderer->font_medium,
                                       &game->ui_renderer->font_small}) {
            trace.note("font", std::to_string(font->pixel_size()) + " " + std::to_string(font->face_index()) +
                                   " " + font->source());
        }
    }
    return game;
}

}  // namespace

int run_desktop() {
    // Off unless BORAMSOL_FRAME_TRACE names a file: what the process benchmark reads.
    const std::unique_ptr<FrameTrace> trace = FrameTrace::from_environment();
    settings();  // the window and type sizes are fixed before anything is printed
    if (trace) trace->mark("settings");
    DesktopEntry entry;
    entry.make_game = [&trace]() -> std::unique_ptr<ChoiceGame> {
        if (trace) return make_traced_game(*trace);
        return std::make_unique<Game>();
    };
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    entry.error = &std::cerr;
    return run_desktop(entry);
}

}  // namespace boramsol
