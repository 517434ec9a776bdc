#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The native test suite, cross-built for Windows, run under Wine without a screen
# (SDL's dummy video and audio drivers).
#   windows_suite_under_wine.sh BUILD_DIR     (BUILD_DIR/boramsol_tests.exe)
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/wine_lib.sh"
trap remove_prefix EXIT

# Left out on Windows, each for its reason:
excluded=(
  # The game key names the log file, and a double quote cannot stand in a Windows
  # file name; the quoting itself is tested with the CSV writer.
  SessionLog.GameKeyAndStatusAreQuotedWhenTheyNeedIt
  # Windows keeps no defined-but-empty environment variables (setting "" removes
  # one); the game touches the environment on Linux only.
  PlatformSetup.RealHostReadsAndWritesTheEnvironment
  # fontconfig's lookup of Linux's installed fonts; the Windows fonts folder has
  # its own test (WindowsFonts.*).
  FontSystem.KoreanNameFindsAFaceThatCoversKorean
  FontSystem.ThisMachineFallsBackToNanumGothic
)
filter="-$(IFS=:; echo "${excluded[*]}")"

# Korean text is drawn and measured by many tests: give the prefix Malgun Gothic's
# file, as every Windows has it.
make_prefix korean
# From a folder on Wine's Z: drive, so that the suite's Linux paths (the source
# tree, Nanum Gothic) name the same files under Windows.
cd "$build"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 \
  "$WINE" "$build/boramsol_tests.exe" --gtest_brief=1 --gtest_filter="$filter"
