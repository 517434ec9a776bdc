// SPDX-License-Identifier: Apache-2.0
// The desktop program's entry, on Windows, macOS and Linux (the browser build's is
// web/main.cpp).

#include <string>
#include <vector>

#include "common/console.h"
#include "engine/desktop_entry.h"

int main(int argc, char** argv) {
    boramsol::attach_parent_console();
    std::vector<std::string> args = boramsol::utf8_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return boramsol::run_desktop(args);
}
