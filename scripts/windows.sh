#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Windows program (64-bit) on Debian and packs it for players:
#   scripts/windows.sh            boramsol.exe, boramsol-report.exe,
#                                 build-windows/boramsol-windows-x64.zip and the setup
#                                 build-windows/boramsol-setup-x64.exe (makensis)
#   scripts/windows.sh --tests    also the test suite (build-windows/boramsol_tests.exe)
# Signed with BORAMSOL_SIGN_CERT and BORAMSOL_SIGN_KEY set (see below), unsigned otherwise.
# It installs what is missing with apt (scripts/bootstrap.sh --windows: mingw-w64,
# Wine, ...), builds the libraries once into ~/.cache/boramsol-windows/ (see
# scripts/windows_deps.sh) and cross-compiles with cmake/mingw-w64-x86_64.cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=OFF
[[ "${1:-}" == "--tests" ]] && with_tests=ON

prefix=$(scripts/windows_deps.sh)
build=build-windows
# Library paths found in an older prefix (other package versions) stay in CMake's
# cache: start the configuration afresh when the prefix has changed.
if [[ -f $build/CMakeCache.txt ]] &&
   ! grep -qxF "BORAMSOL_WINDOWS_PREFIX:PATH=$prefix" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DBORAMSOL_WINDOWS_PREFIX:PATH="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DBORAMSOL_WARNINGS_AS_ERRORS=ON \
      -DBORAMSOL_BUILD_TESTS="$with_tests" >/dev/null
targets=(boramsol boramsol-report)
[[ $with_tests == ON ]] && targets+=(boramsol_tests)
nice cmake --build "$build" --target "${targets[@]}"

# Signed when a certificate is given (docs/windows.md): BORAMSOL_SIGN_CERT and
# BORAMSOL_SIGN_KEY (PEM files, or the same .pfx twice), BORAMSOL_SIGN_PASSWORD if the
# key has one, BORAMSOL_SIGN_TIMESTAMP a timestamp server's address; unsigned otherwise.
sign=()
if [[ -n "${BORAMSOL_SIGN_CERT:-}" ]]; then
  sign=(--sign-cert "$BORAMSOL_SIGN_CERT" --sign-key "${BORAMSOL_SIGN_KEY:?BORAMSOL_SIGN_KEY goes with BORAMSOL_SIGN_CERT}")
  [[ -n "${BORAMSOL_SIGN_TIMESTAMP:-}" ]] && sign+=(--sign-timestamp "$BORAMSOL_SIGN_TIMESTAMP")
fi
python3 scripts/windows_package.py --build "$build" --deps "$prefix" \
  --out "$build/boramsol-windows-x64.zip" --setup "$build/boramsol-setup-x64.exe" "${sign[@]}"
