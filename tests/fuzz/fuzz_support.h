// SPDX-License-Identifier: Apache-2.0
#pragma once
// What every fuzz target shares. BORAMSOL_FUZZ_TARGET is the target's name, set by
// tests/fuzz/CMakeLists.txt.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz_support {

// A broken property: says which and on what, then stops so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, BORAMSOL_FUZZ_TARGET ": %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

}  // namespace fuzz_support
