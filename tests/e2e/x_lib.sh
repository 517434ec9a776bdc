# SPDX-License-Identifier: Apache-2.0
# Helpers for scripts that play a program in a virtual X screen, the desktop one or
# the Windows one under Wine. Sourced, not run, by a script that makes its work folder
# ($work) and defines fail; the sourcing script sets `set -euo pipefail` itself.

LOG_NAME=kelvory_28_boramsol_sessions.csv
HEADER='game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score'
ISO='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}'
BACKGROUND="252,248,240"
BORDER="198,172,132"

xvfb_pid=""
watchdog_pid=""
pictures=""  # the folder where shot puts its pictures and pixel reads them

# desktop_program_in_work PROGRAM: the set-up of a script that plays the desktop
# program: the program and its assets copied into $work (so that its session log lands
# there), a home of its own, the tools checked, and on exit the program and the screen
# stopped and $work removed. A script that has no fail of its own gets one that shows
# the program's error output.
desktop_program_in_work() {
  need_tools Xvfb xdotool import convert
  game_pid=""
  trap 'desktop_cleanup' EXIT
  declare -F fail >/dev/null ||
    fail() { echo "FAIL: $*"; [[ -f "$work/stderr" ]] && sed 's/^/  stderr: /' "$work/stderr"; exit 1; }
  cp "$1" "$work/boramsol"
  cp -r "$(dirname "$1")/assets" "$work/assets"
  mkdir -p "$work/home"
}
desktop_cleanup() {
  [[ -n "${game_pid:-}" ]] && kill "$game_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap.sh --test installs it)"; exit 1; }
  done
}

# start_watchdog SECONDS: a run that hangs ends the whole script after that long,
# well before the test's own time limit, and says where it was.
start_watchdog() {
  ( trap 'kill "$s" 2>/dev/null; exit 0' TERM; sleep "$1" & s=$!; wait "$s"; kill -TERM $$ ) >/dev/null 2>&1 &
  watchdog_pid=$!
  trap 'echo "FAIL: interrupted${case_name:+ in $case_name}"; exit 1' TERM INT HUP
}
stop_watchdog() {
  if [[ -n "$watchdog_pid" ]]; then kill "$watchdog_pid" 2>/dev/null || true; fi
  watchdog_pid=""
}

# A virtual screen on a display number that the X server picks itself (no race with
# other scripts running at the same moment). -noreset: an X server resets itself when
# its last client leaves, and refuses connections for that moment, so a program
# started just after the previous one ended could find no screen.
#   start_xvfb [GEOMETRY [XVFB OPTION...]]   (1920x1080x24 unless told)
start_xvfb() {
  local number_file="$work/display_number" geometry=${1:-1920x1080x24}
  shift || true
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset "$@" 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [[ -s "$number_file" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.05
  done
  [[ -s "$number_file" ]] || fail "Xvfb gave no display number"
  export DISPLAY=":$(tr -dc 0-9 <"$number_file")"
}
stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=""
}

shot() {  # shot NAME: the window's ($wid) picture as $pictures/NAME.png
  timeout 10 import -silent -window "$wid" "png:${pictures:?}/$1.png" || fail "no screenshot $1"
}
pixel() {  # pixel NAME X Y -> "r,g,b"
  convert "${pictures:?}/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}
is_pixel() { [[ "$(pixel "$1" "$2" "$3")" == "$4" ]]; }
key() { xdotool key --window "$wid" "$1"; }
# until_shot NAME CHECK...: takes screenshots until the check holds (a busy machine
# may take a while to show the next frame); fails after about ten seconds.
until_shot() {
  local name=$1; shift
  for _ in $(seq 40); do
    shot "$name"
    if "$@"; then return 0; fi
    sleep 0.25
  done
  return 1
}
# find_game_window: sets wid to the window of $game_pid that bears the caption (SDL
# may make and drop a helper window first); fails when the program ends first.
find_game_window() {
  wid=""
  for _ in $(seq 200); do
    for w in $(xdotool search --pid "$game_pid" 2>/dev/null || true); do
      if [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "보람솔" ]]; then wid=$w; break; fi
    done
    [[ -n "$wid" ]] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window opened"
    sleep 0.05
  done
  fail "no window captioned 보람솔"
}

# whole_lines FILE: every line of the file ends in CR LF (so none was cut short).
whole_lines() {
  local lf cr
  [[ -s "$1" ]] || return 0
  [[ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" == "0d0a" ]] || return 1
  lf=$(tr -cd '\n' <"$1" | wc -c)
  cr=$(tr -cd '\r' <"$1" | wc -c)
  [[ $lf -eq $cr && $(grep -c $'\r$' "$1") -eq $lf ]]
}

# expect_log FILE STATUS...: the header, then one row of this game per STATUS.
expect_log() {
  local file=$1
  shift
  [[ -f "$file" ]] || fail "no log at $file"
  whole_lines "$file" || fail "a partial line in $file: $(od -c "$file" | tail -n 3)"
  local lines
  mapfile -t lines < <(tr -d '\r' <"$file")
  [[ ${#lines[@]} -eq $(($# + 1)) ]] || fail "expected the header and $# row(s) in $file, got: $(cat "$file")"
  [[ "${lines[0]}" == "$HEADER" ]] || fail "header of $file is '${lines[0]}'"
  local i=1 want
  for want in "$@"; do
    [[ "${lines[$i]}" =~ ^kelvory_28_boramsol,$want,$ISO,$ISO,[0-9]+,ko(,[0-9]+){6}$ ]] ||
      fail "row $i of $file is '${lines[$i]}', expected a '$want' row"
    i=$((i + 1))
  done
}
