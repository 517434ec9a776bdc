// SPDX-License-Identifier: Apache-2.0
#pragma once
// The desktop program's whole life: banner, game, frame loop, clean-up.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// What the program is asked to do by its arguments. Any other argument is passed over,
// as it always was (a system may hand the program arguments of its own).
struct DesktopCommand {
    enum class Kind { PLAY, HELP, CONNECT, DISCONNECT, NO_CODE };
    Kind kind = Kind::PLAY;
    std::string code;  // CONNECT: the words after --connect, joined by spaces
};
DesktopCommand read_desktop_command(const std::vector<std::string>& args);

// The text of --help.
std::string desktop_help_text();

// --connect and --disconnect: the connection kept in `data_folder`, a Korean line on
// `out` (or `error` for a failure); 0 once done, 1 when not.
int connect_desktop(const std::string& code, const std::optional<std::filesystem::path>& data_folder,
                    std::ostream& out, std::ostream& error);
int disconnect_desktop(const std::optional<std::filesystem::path>& data_folder, std::ostream& out,
                       std::ostream& error);

// The real program: Game, SDL, standard output and standard error; the arguments
// without the program's name.
int run_desktop(const std::vector<std::string>& args);

}  // namespace boramsol
