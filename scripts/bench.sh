#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the game optimised (build-bench/) and prints its benchmarks, each as a
# ratio to a floor measured in the same run: frame cost per state and the browser
# state payload (boramsol-bench), then pacing, start-up, memory and the size of
# the browser download (bench/process_bench.sh), then the browser build's .wasm
# by part (bench/wasm_parts.mjs) and the browser build in Chromium beside a
# canvas floor page and an animated one, its first visit's bytes, and Lighthouse
# (bench/browser_bench.mjs), when build-web/site exists, and the practice log's kills and
# store (bench/log_*_bench.mjs). Installs what it needs first.
#   scripts/bench.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh --test >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBORAMSOL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench >/dev/null
echo "== $(uname -m), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"
echo
if [[ "${1:-}" == "--quick" ]]; then
  build-bench/boramsol-bench --rounds 5 --frames 30
else
  build-bench/boramsol-bench
fi
echo
if [[ "${1:-}" == "--quick" ]]; then
  build-bench/boramsol-players-bench --rounds 2
else
  build-bench/boramsol-players-bench
fi
if [[ -f bench/process_bench.sh ]]; then
  echo
  bash bench/process_bench.sh build-bench
fi
# The browser build in headless Chromium beside a canvas-only floor page, and
# Lighthouse (bench/browser_bench.mjs); only when the site has been built
# (scripts/web.sh --build-only).
if [[ -f build-web/site/index.html ]]; then
  echo
  # What the .wasm holds by part (the linker's map of function names beside it),
  # raw and brotli-compressed, so that a part that grows shows.
  nm=$(command -v llvm-nm || ls /usr/lib/llvm-*/bin/llvm-nm 2>/dev/null | sort -V | tail -n 1 || true)
  libs=$(sed -n 's/^CMAKE_PREFIX_PATH:UNINITIALIZED=//p' build-web/CMakeCache.txt 2>/dev/null)/lib
  if [[ -n $nm && -f build-web/site-code/boramsol.js.symbols ]]; then
    echo "== the browser build's .wasm by part"
    LLVM_NM=$nm node bench/wasm_parts.mjs build-web/site-code/boramsol.wasm build-web/site-code/boramsol.js.symbols \
      game=build-web/libboramsol_browser_code.a game=build-web/CMakeFiles/boramsol.dir/web/main.cpp.o \
      SDL2="$libs/libSDL2.a" SDL2_ttf="$libs/libSDL2_ttf.a" FreeType="$libs/libfreetype.a" \
      SDL2_image="$libs/libSDL2_image.a" || echo "wasm parts: could not measure"
  else
    echo "wasm parts: not measured (no llvm-nm, or no build-web/site-code/boramsol.js.symbols)"
  fi
  echo
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  (cd bench/browser && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  node bench/browser_bench.mjs ${1:+"$1"} build-web/site || echo "browser bench: could not measure everything"
  echo
  # The practice log against a browser killed right after a game (20 runs at 10,000
  # and at 300,000 rows, some ten minutes; BORAMSOL_BENCH_QUICK=1: 3 runs at 10,000).
  if [[ -n ${BORAMSOL_BENCH_QUICK:-} ]]; then kill_args=(--runs=3 --sizes=10000); else kill_args=(); fi
  node bench/log_kill_bench.mjs "${kill_args[@]}" build-web/site || echo "log kill bench: could not measure"
  echo
  # The practice log's store at 1,000, 50,000 and 300,000 rows, full speed and a 4x
  # slower CPU, one record a row beside the records merged (BORAMSOL_BENCH_QUICK=1:
  # 1,000 and 50,000 rows at full speed).
  if [[ -n ${BORAMSOL_BENCH_QUICK:-} ]]; then store_args=(--rows=1000,50000 --rates=1); else store_args=(); fi
  node bench/log_store_bench.mjs "${store_args[@]}" build-web/site || echo "log store bench: could not measure everything"
else
  echo
  echo "browser bench: not measured (no build-web/site; scripts/web.sh --build-only builds it)"
fi
