# SPDX-License-Identifier: Apache-2.0
# Helpers for scripts that run the Windows program under Wine. Sourced, not run; the
# sourcing script sets `set -euo pipefail` itself.
#
# Every script gets a Wine prefix of its own under $work (made on first use, about
# ten seconds). Wine has no Korean face: a test that needs one puts Debian's Nanum
# Gothic into the prefix's Fonts folder under Malgun Gothic's file name, where every
# Windows since Vista has Malgun Gothic itself.

work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
[[ -x $WINE ]] || { echo "missing wine64 (scripts/bootstrap.sh --windows installs it)"; exit 1; }
WINESERVER=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
NANUM=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
case_name=""

fail() {
  echo "FAIL${case_name:+ [$case_name]}: $*"
  exit 1
}

# make_prefix: the Wine prefix, ready; with "korean", Malgun Gothic's file is there.
make_prefix() {
  "$WINE" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
  "$WINESERVER" -w 2>/dev/null || true
  if [[ "${1:-}" == korean ]]; then
    [[ -f $NANUM ]] || fail "missing $NANUM (fonts-nanum)"
    cp "$NANUM" "$WINEPREFIX/drive_c/windows/Fonts/malgun.ttf"
  fi
}

# stop_wine: ends every program of this prefix and waits until its Wine server has
# gone, so that nothing writes into the prefix any more.
stop_wine() {
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
}

# remove_prefix: the scratch folder and its prefix, once Wine has let go of them
# (removing it under a server still writing there fails with "Directory not empty").
remove_prefix() {
  stop_wine
  rm -rf "$work"
}

# unix_path WINDOWS_PATH
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# start_wine_game FOLDER PROGRAM: starts the Windows program in that folder (its
# output in $work/$case_name.stdout and .stderr, its process in $game_pid) and waits
# until its window ($wid) shows the menu. Needs x_lib.sh's shot and pixel.
start_wine_game() {
  (cd "$1" && exec env SDL_AUDIODRIVER=dummy "$WINE" "$2" \
     >"$work/$case_name.stdout" 2>"$work/$case_name.stderr") &
  game_pid=$!
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^보람솔$' 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window opened: $(cat "$work/$case_name.stderr")"
    sleep 0.1
  done
  [[ -n $wid ]] || fail "no window captioned 보람솔"
  sleep 1  # a window just mapped can still show black
  for _ in $(seq 50); do
    shot "$case_name-menu"
    [[ "$(pixel "$case_name-menu" 5 5)" == "$BACKGROUND" ]] && return 0
    sleep 0.1
  done
  fail "the menu never appeared (corner is $(pixel "$case_name-menu" 5 5))"
}
