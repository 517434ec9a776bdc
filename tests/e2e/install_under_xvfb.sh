#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the built program into a fresh prefix, checks the installed layout
# (program, assets, research document, menu entry, icon, AppStream metainfo and the
# mark of an installed program), then plays the installed program in a virtual X
# screen: it must find its assets, start a game and log it in the player's own data
# folder (~/.local/share/boramsol/), never in the installed share/ folder.
#   install_under_xvfb.sh PROGRAM    (PROGRAM lies in the build tree to install)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "$(dirname "$1")" && pwd)
source "$here/real_program_lib.sh" "$1"
need_tools

prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/boramsol bin/boramsol-report share/boramsol/assets/fonts/BoramsolFallbackSans.ttf share/boramsol/RESEARCH_BASIS.md \
         share/boramsol/assets/fonts/BoramsolNamesSans.ttf \
         share/applications/boramsol.desktop share/icons/hicolor/256x256/apps/boramsol.png \
         share/metainfo/io.github.boramsol.Boramsol.metainfo.xml share/boramsol/boramsol-installed; do
  [[ -f "$prefix/$f" ]] || fail "the install has no $f"
done
[[ -x "$prefix/bin/boramsol" ]] || fail "the installed program is not executable"
grep -qx 'Exec=boramsol' "$prefix/share/applications/boramsol.desktop" || fail "the menu entry does not start boramsol"
grep -qx 'Icon=boramsol' "$prefix/share/applications/boramsol.desktop" || fail "the menu entry has no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/boramsol.desktop" || fail "the menu entry is not valid"
fi

start_xvfb
# The installed program, started through a link as a menu or PATH would: it finds
# its resource folder from where it really lies.
case_name=installed
dir="$work/installed"
pictures=$dir
mkdir -p "$dir/home" "$dir/run"
chmod 700 "$dir/run"
ln -s "$prefix/bin/boramsol" "$dir/boramsol"
launch
start_game
end_with TERM
[[ $status -eq 0 ]] || fail "exit status $status"
[[ ! -s "$dir/stderr" ]] || fail "the program wrote to stderr: $(cat "$dir/stderr")"
expect_log "$dir/home/.local/share/boramsol/session_logs/$LOG_NAME" stopped
[[ ! -e "$prefix/share/boramsol/session_logs" ]] || fail "the installed share/boramsol/ got a log folder"
echo "installed program under Xvfb: ok"
