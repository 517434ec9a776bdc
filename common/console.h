// SPDX-License-Identifier: Apache-2.0
#pragma once
// Standard output and the command line where the system does not hand them over as
// the game expects: on Windows the game is a window program (no console window of
// its own when started from Explorer), and the arguments come as UTF-16.

#include <string>
#include <vector>

namespace boramsol {

// On Windows, when standard output leads nowhere (a window program started from a
// console), attaches to the console of the program that started this one, so that
// the banner and error lines still show there; output that is redirected to a file
// or a pipe stays where it goes. Text for a console goes to it in UTF-16. Does nothing
// elsewhere, and nothing when there is no console to attach to.
void attach_parent_console();

// The program's arguments as UTF-8 (on Windows read from the UTF-16 command line, so
// that a file name in Hangul arrives whole whatever the system's code page).
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace boramsol
