# SPDX-License-Identifier: Apache-2.0
# Helpers for scripts that run the real desktop program, each run in a folder of its
# own (program, assets, HOME) so that its session log and user data stay private.
# Sourced, not run:  source real_program_lib.sh PROGRAM
# The sourcing script sets `set -euo pipefail` itself. The screen, the pictures and
# the log's checks come from x_lib.sh.

program=$1
assets_src="$(dirname "$program")/assets"

work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/x_lib.sh"
game_pid=""
case_name=""
mounts=()  # file systems mounted under $work, taken down before it is removed
cleanup() {
  if [[ -n "$game_pid" ]]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  stop_xvfb
  stop_watchdog
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
start_watchdog 150

fail() {
  echo "FAIL${case_name:+ [$case_name]}: $*"
  if [[ -n "${dir:-}" && -f "$dir/stderr" ]]; then sed 's/^/  stderr: /' "$dir/stderr"; fi
  exit 1
}

# new_case NAME: a fresh folder $dir with the program, its assets and an empty HOME.
new_case() {
  case_name=$1
  dir="$work/$1"
  pictures=$dir
  mkdir -p "$dir/home"
  cp "$program" "$dir/boramsol"
  cp -r "$assets_src" "$dir/assets"
  mkdir -p "$dir/run"
  chmod 700 "$dir/run"
}

# The environment every run gets: private HOME, user data under HOME, no sound, and
# SIGINT/SIGTERM at their defaults (a script's background jobs otherwise ignore SIGINT).
# It replaces the calling shell, so call it in a subshell: ( run_env PROGRAM ).
run_env() {
  exec env -u XDG_DATA_HOME --default-signal=INT,TERM HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
    SDL_AUDIODRIVER=dummy "$@"
}

# launch [VAR=VALUE...]: starts the program in $dir and waits for its window ($wid).
launch() {
  (run_env "$@" "$dir/boramsol" >"$dir/stdout" 2>"$dir/stderr") &
  game_pid=$!
  wid=""
  for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1 || true)
    [[ -n "$wid" ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window opened"
    sleep 0.05
  done
  [[ -n "$wid" ]] || fail "no window"
  # The menu is on screen once its background shows.
  for _ in $(seq 40); do
    shot menu
    [[ "$(pixel menu 5 5)" == "$BACKGROUND" ]] && return 0
    sleep 0.1
  done
  fail "the menu never appeared (corner is $(pixel menu 5 5))"
}

key() { xdotool key --window "$wid" "$1"; }

# start_game: Space on the menu until the question board shows.
start_game() {
  for _ in $(seq 3); do
    key space
    for _ in $(seq 20); do
      shot playing
      [[ "$(pixel playing 160 270)" == "$BORDER" ]] && return 0
      sleep 0.1
    done
  done
  fail "no game started ($(pixel playing 160 270) where the board should be)"
}

# wait_for_menu: until the question board has gone from the screen.
wait_for_menu() {
  for _ in $(seq 40); do
    shot menu
    [[ "$(pixel menu 160 270)" != "$BORDER" ]] && return 0
    sleep 0.1
  done
  fail "the menu did not come back"
}

# wait_for_lines FILE N: until FILE has at least N lines (the game writes asynchronously
# to the script's keys).
wait_for_lines() {
  for _ in $(seq 100); do
    [[ -f "$1" && $(wc -l <"$1") -ge $2 ]] && return 0
    sleep 0.05
  done
  fail "$1 never reached $2 lines: $(cat "$1" 2>/dev/null || echo missing)"
}

# end_with SIGNAL: sends it and sets $status to the exit status (128+n: killed by n).
end_with() {
  kill "-$1" "$game_pid"
  local state=""
  for _ in $(seq 200); do
    state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null || echo gone)
    [[ "$state" == Z || "$state" == gone ]] && break
    sleep 0.05
  done
  [[ "$state" == Z || "$state" == gone ]] || fail "still running 10 s after SIG$1"
  status=0
  { wait "$game_pid" || status=$?; } 2>/dev/null  # without the shell's "Killed" notice
  game_pid=""
}

# expect_stderr LINE...: exactly these lines on standard error.
expect_stderr() {
  local want
  want=$(printf '%s\n' "$@")
  [[ "$(cat "$dir/stderr")" == "$want" ]] ||
    fail "standard error differs; expected:$(printf '\n  want: %s' "$@")"
  [[ $(wc -l <"$dir/stderr") -eq $# ]] || fail "standard error has $(wc -l <"$dir/stderr") lines"
}

# Files under a folder other than the log itself (leftovers of a write).
stray_files() { find "$1" -type f ! -name "$LOG_NAME" 2>/dev/null; }
