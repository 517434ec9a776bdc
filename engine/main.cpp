// The program's entry: the desktop program on Windows, macOS and Linux, the browser
// build's entry under Emscripten.

#include <cstdio>
#include <exception>

#include "engine/desktop_entry.h"
#include "engine/web_entry.h"
#include "platform/console.h"

#ifdef __EMSCRIPTEN__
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
#else
int main(int, char**) {
    boramsol::attach_parent_console();
    return boramsol::run_desktop();
}
#endif
