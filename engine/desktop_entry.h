// SPDX-License-Identifier: Apache-2.0
#pragma once
// The desktop program's whole life: banner, game, frame loop, clean-up.

#include <functional>
#include <memory>
#include <ostream>

#include "engine/choice_engine.h"

namespace boramsol {

struct DesktopEntry {
    // Makes the game object (opening its window); may throw.
    std::function<std::unique_ptr<ChoiceGame>()> make_game;
    // Shuts the display subsystem down; called once at the end, whatever happened.
    std::function<void()> shut_down_display;
    std::ostream* out = nullptr;    // the banner
    std::ostream* error = nullptr;  // one line naming a failure
};

// Prints the banner, makes the game and runs it. Whichever way that ends, an open
// play session is finished as "stopped" and the display is shut down. A normal end
// is silent and gives 0; a failure prints "boramsol: <what failed>" on `error` and
// gives 1.
int run_desktop(const DesktopEntry& entry);

// The real program: Game, SDL, standard output and standard error.
int run_desktop();

}  // namespace boramsol
