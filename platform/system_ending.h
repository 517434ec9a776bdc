// SPDX-License-Identifier: Apache-2.0
#pragma once
// The player's system ending under the game: on Windows, logging off or shutting
// down ends a program right after its windows are told, with no chance for the
// frame loop to see a close first. The handler runs then, on the game's own thread,
// inside the event pump. (Elsewhere SDL turns such an end into a window close.)

#include <functional>

namespace boramsol {

// What to do when the system ends the program; an empty function stops it. On
// Windows, setting a handler also makes the windows this thread has open by then
// (the game's window) pass the system's end on to it.
void set_system_ending_handler(std::function<void()> handler);

// Runs the handler once, if one is set; what a window does when the system ends.
void run_system_ending_handler();

}  // namespace boramsol
