// Desktop entry: banner, the game, its frame loop, and a clean-up that always
// finishes an open play session and shuts the display down.

#include "engine/desktop_entry.h"

int main(int, char**) { return boramsol::run_desktop(); }
