// SPDX-License-Identifier: Apache-2.0
#pragma once
// The browser build's whole life: banner, game adapted to the page, a frame loop
// that hands control back to the browser once per frame, clean-up.

#include <functional>
#include <memory>
#include <ostream>

#include "engine/choice_engine.h"
#include "platform/browser_storage.h"

namespace boramsol {

struct WebEntry {
    // Makes the game object; may throw.
    std::function<std::unique_ptr<ChoiceGame>()> make_game;
    // Keeps the game's practice log folder in the browser's storage; null: the log
    // lives in memory only.
    BrowserStorage* storage = nullptr;
    // Adapts the new game to the page (the overlay); may be empty.
    std::function<void(ChoiceGame&)> adapt;
    // Hands control back to the browser after each frame's wait on the clock; may be
    // empty (the browser build, whose frame clock spends its wait in the browser).
    std::function<void()> yield;
    // Shuts the display subsystem down at the end, whatever happened.
    std::function<void()> shut_down_display;
    // Is handed, while the game runs, what to do when the page is going away (the
    // tab closed or reloaded: no further frame will come), and an empty function
    // once the game is gone. May be empty.
    std::function<void(std::function<void()>)> on_page_closing;
    // Likewise for a page shown again from the browser's back-forward cache (after
    // it went away as above, with its game finished as "stopped"). May be empty.
    std::function<void(std::function<void()>)> on_page_restored;
    std::ostream* out = nullptr;  // the banner
};

// Runs the game until its window is closed. Before the first frame the storage (if
// any) loads the game's log folder; when it could, every row the game writes from
// then on is followed by a save. Whichever way the loop ends, an open play session is
// finished as "stopped" and the display is shut down; a failure is then passed on
// (thrown again) to the caller. There is no exit call.
void run_web(const WebEntry& entry);

// What a page back from the browser's back-forward cache does with its game: the
// game that was in play (a question, its answer message or a level's summary) was
// finished as "stopped" when the page was left, so it goes back to the menu, as a
// reload would show it, and the next game opens its own session. The menu, the
// guide and a finished game's summary stay as they are.
void return_to_menu_after_restore(ChoiceGame& game);

// The browser build: Game under the bundle "kelvory_28", the page of this build.
void run_web();

// What the page's closing (pagehide) and its restore from the back-forward cache
// call while the browser build's game runs: set by run_web() and emptied once the
// game is gone (web/web_exports.cpp hands them to the page).
std::function<void()>& page_closing_action();
std::function<void()>& page_restored_action();

}  // namespace boramsol
