// SPDX-License-Identifier: Apache-2.0
#include "web/web_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>

#include "engine/banner.h"
#include "engine/game.h"
#include "platform/frame_clock.h"
#include "platform/screen_settings.h"
#include "platform/web_page.h"
#include "web/web_dom_overlay.h"

namespace boramsol {

std::function<void()>& page_closing_action() {
    static std::function<void()> action;
    return action;
}

std::function<void()>& page_restored_action() {
    static std::function<void()> action;
    return action;
}

namespace {

// Loads the log folder from the storage and, when that worked, saves it after every
// row. A storage that fails leaves the game as it is, with its log in memory.
void keep_log_in_storage(ChoiceGame& game, BrowserStorage& storage) {
    bool kept = false;
    try {
        kept = storage.load(game.session_logger.log_dir);
    } catch (...) {
    }
    if (!kept) return;
    game.session_logger.set_after_rows_written([&storage] {
        try {
            storage.save();
        } catch (...) {
        }
    });
    // The game in play is kept beside the log after every answer, so that a page the
    // browser ends (a killed browser, a phone that ends a hidden page) still has its row.
    class StorageJournal final : public SessionJournal {
    public:
        explicit StorageJournal(BrowserStorage& s) : _storage(s) {}
        void write(std::string_view row) override {
            try {
                _storage.journal(row);
            } catch (...) {
            }
        }
        void clear() override {}  // the save of the game's row removes it
    private:
        BrowserStorage& _storage;
    };
    game.session_logger.set_journal(std::make_shared<StorageJournal>(storage));
}

}  // namespace

void return_to_menu_after_restore(ChoiceGame& game) {
    const std::string_view state = game.state;
    if (state != GAME_STATES.PLAYING && state != GAME_STATES.FEEDBACK && state != GAME_STATES.LEVEL_COMPLETE)
        return;
    // Its session was finished already when the page was left; finishing it here
    // only matters for a browser that restores a page without saying first that it
    // went away.
    game._return_to_menu(false);
}

void run_web(const WebEntry& entry) {
    std::unique_ptr<ChoiceGame> game;
    std::exception_ptr failure;
    try {
        if (entry.out) print_banner(*entry.out, get_platform());
        game = entry.make_game();
        if (entry.storage) keep_log_in_storage(*game, *entry.storage);
        // A page that goes away mid-game gets no further frame: its open session is
        // finished there and then, like a closed window's, and so saved.
        if (entry.on_page_closing) {
            entry.on_page_closing([&game] {
                if (game) game->_finish_session("stopped");
            });
        }
        if (entry.on_page_restored) {
            entry.on_page_restored([&game] {
                if (game) return_to_menu_after_restore(*game);
            });
        }
        if (entry.adapt) entry.adapt(*game);
        bool keep_running = true;
        while (keep_running) {
            // The browser's rate is 60 frames a second whatever FPS says.
            keep_running = game->run_frame(60);
            if (entry.yield) entry.yield();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    for (const auto* hand_over : {&entry.on_page_closing, &entry.on_page_restored}) {
        if (!*hand_over) continue;
        try {
            (*hand_over)({});
        } catch (...) {
        }
    }
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    if (failure) std::rethrow_exception(failure);
}

void run_web() {
    settings();
    // One return to the browser per frame, and it is the frame clock's wait: SDL
    // must not give the browser its turn by itself as well, inside the canvas
    // present (which would let the browser paint the new canvas under the page's
    // texts of the frame before) or inside a delay.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    WebEntry entry;
    entry.make_game = [] {
        EngineEnvironment env = EngineEnvironment::standard();
        env.page = browser_page();
        env.clock = std::make_unique<BrowserFrameClock>(
            [] { return SDL_GetPerformanceCounter(); }, SDL_GetPerformanceFrequency(), yield_to_browser,
            rest_in_browser);
        return std::make_unique<Game>(std::move(env));
    };
    entry.storage = browser_storage();
#ifdef __EMSCRIPTEN__
    entry.on_page_closing = [](std::function<void()> finish) { page_closing_action() = std::move(finish); };
    entry.on_page_restored = [](std::function<void()> action) { page_restored_action() = std::move(action); };
#endif
    entry.adapt = [](ChoiceGame& game) { apply_web_dom_overlay(game, "kelvory_28"); };
    // The clock's wait above is the frame's one return to the browser.
    entry.yield = {};
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    run_web(entry);
}

}  // namespace boramsol
