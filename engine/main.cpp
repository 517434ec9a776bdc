// SPDX-License-Identifier: Apache-2.0
// The desktop program's entry, on Windows, macOS and Linux (the browser build's is
// web/main.cpp).

#include "engine/desktop_entry.h"
#include "common/console.h"

int main(int, char**) {
    boramsol::attach_parent_console();
    return boramsol::run_desktop();
}
