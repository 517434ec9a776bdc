// SPDX-License-Identifier: Apache-2.0
// The browser build's entry (the desktop program's is engine/main.cpp).

#include <cstdio>
#include <exception>

#include "web/web_entry.h"

int main(int, char**) {
    // No exit call in the browser: a failure is shown on the console after the
    // clean-up, and the page stays as it is.
    try {
        boramsol::run_web();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "boramsol: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "boramsol: unexpected failure\n");
    }
    return 0;
}
