#!/usr/bin/env bash
# Sets up, builds and runs every test (build tree: build-tests/). Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh --test
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBORAMSOL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-tests
cd build-tests
ctest --output-on-failure -j "$(nproc)"
