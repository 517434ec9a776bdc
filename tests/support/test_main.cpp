// SPDX-License-Identifier: Apache-2.0
// The test suite's entry: every test runs headless, with SDL's dummy video and
// audio drivers (a window surface and an event queue, no screen, no sound).

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The font library keeps caches for the life of the process; they are not leaks
// of the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

static void set_variable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

int main(int argc, char** argv) {
    set_variable("SDL_VIDEODRIVER", "dummy");
    set_variable("SDL_AUDIODRIVER", "dummy");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
