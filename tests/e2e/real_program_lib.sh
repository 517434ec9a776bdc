# Helpers for scripts that run the real desktop program, each run in a folder of its
# own (program, assets, HOME) so that its session log and user data stay private.
# Sourced, not run:  source real_program_lib.sh PROGRAM
# The sourcing script sets `set -euo pipefail` itself.

program=$1
assets_src="$(dirname "$program")/assets"
LOG_NAME=kelvory_28_boramsol_sessions.csv
HEADER='game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score'
ISO='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}'
BACKGROUND="252,248,240"
BORDER="198,172,132"

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
case_name=""
mounts=()  # file systems mounted under $work, taken down before it is removed
# A run that hangs ends the whole script well before the test's own time limit.
( trap 'kill "$s" 2>/dev/null; exit 0' TERM; sleep 150 & s=$!; wait "$s"; kill -TERM $$ ) >/dev/null 2>&1 &
watchdog_pid=$!
cleanup() {
  if [[ -n "$game_pid" ]]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true; fi
  kill "$watchdog_pid" 2>/dev/null || true
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: interrupted${case_name:+ in $case_name}"; exit 1' TERM INT HUP

fail() {
  echo "FAIL${case_name:+ [$case_name]}: $*"
  if [[ -n "${dir:-}" && -f "$dir/stderr" ]]; then sed 's/^/  stderr: /' "$dir/stderr"; fi
  exit 1
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap.sh --test installs it)"; exit 1; }
  done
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

# new_case NAME: a fresh folder $dir with the program, its assets and an empty HOME.
new_case() {
  case_name=$1
  dir="$work/$1"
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

shot() {  # shot NAME: the window's picture as $dir/NAME.png
  timeout 10 import -silent -window "$wid" "png:$dir/$1.png" || fail "no screenshot $1"
}
pixel() {  # pixel NAME X Y -> "r,g,b"
  convert "$dir/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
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
  local i=1
  for want in "$@"; do
    [[ "${lines[$i]}" =~ ^kelvory_28_boramsol,$want,$ISO,$ISO,[0-9]+,ko(,[0-9]+){6}$ ]] ||
      fail "row $i of $file is '${lines[$i]}', expected a '$want' row"
    i=$((i + 1))
  done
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
