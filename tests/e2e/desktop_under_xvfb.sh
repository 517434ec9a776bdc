#!/usr/bin/env bash
# Plays the real desktop program in a virtual X screen: the window and its caption,
# the menu, a game started and left with Escape, a resize in the middle of a game
# (the picture must survive it), and a close by the window manager's quit signal.
# Each game must leave one "stopped" row; the program must end silently with 0.
#   desktop_under_xvfb.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail
program=$1
shots=${2:-}

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap.sh --test installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [[ -f "$work/stderr" ]] && sed 's/^/  stderr: /' "$work/stderr"; exit 1; }

# The program in a folder of its own, so that its session log lands there.
cp "$program" "$work/boramsol"
cp -r "$(dirname "$program")/assets" "$work/assets"
mkdir -p "$work/home"

# A free display number.
display=""
for n in $(seq 71 120); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || fail "no free X display"
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
export DISPLAY=":$display"

HOME="$work/home" SDL_AUDIODRIVER=dummy "$work/boramsol" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!

wid=""
for _ in $(seq 200); do
  wid=$(xdotool search --pid "$game_pid" 2>/dev/null | head -n1 || true)
  [[ -n "$wid" ]] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window opened"
  sleep 0.05
done
[[ -n "$wid" ]] || fail "no window"
[[ "$(xdotool getwindowname "$wid")" == "보람솔" ]] || fail "caption is '$(xdotool getwindowname "$wid")'"

shot() {  # shot NAME: the window's picture as $work/NAME.png
  sleep 0.4
  timeout 10 import -silent -window "$wid" "png:$work/$1.png" || fail "no screenshot $1"
  [[ -n "$shots" ]] && cp "$work/$1.png" "$shots/$1.png"
  return 0
}
pixel() {  # pixel NAME X Y -> "r,g,b"
  convert "$work/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}
size_of() { convert "$work/$1.png" -format '%w x %h' info:; }
key() { xdotool key --window "$wid" "$1"; }

BACKGROUND="252,248,240"
BORDER="198,172,132"

shot menu
[[ "$(size_of menu)" == "1440 x 900" ]] || fail "window is $(size_of menu)"
[[ "$(pixel menu 5 5)" == "$BACKGROUND" ]] || fail "menu background is $(pixel menu 5 5)"

key space
shot playing
# The board's left border at the height of its middle.
[[ "$(pixel playing 160 270)" == "$BORDER" ]] || fail "no board on the question screen ($(pixel playing 160 270))"

# A bigger window: the layout keeps its size, the new area shows the background.
xdotool windowsize "$wid" 1600 960
shot resized
[[ "$(size_of resized)" == "1600 x 960" ]] || fail "resized window is $(size_of resized)"
[[ "$(pixel resized 160 270)" == "$BORDER" ]] || fail "board gone after the resize ($(pixel resized 160 270))"
[[ "$(pixel resized 1550 940)" == "$BACKGROUND" ]] || fail "new area is $(pixel resized 1550 940)"

key Escape
shot menu_again
log="$work/session_logs/kelvory_28_boramsol_sessions.csv"
[[ -f "$log" ]] || fail "no session log after Escape"
[[ $(wc -l <"$log") -eq 2 ]] || fail "expected header and one row, got: $(cat "$log")"

key i
shot guide
key Escape
key Return
shot playing_again

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
[[ ! -s "$work/stderr" ]] || fail "the program wrote to stderr"
[[ $(wc -l <"$log") -eq 3 ]] || fail "expected two rows, got: $(cat "$log")"
grep -c ',stopped,' "$log" | grep -qx 2 || fail "rows are not both stopped: $(cat "$log")"
head -n1 "$work/stdout" | grep -qx '============================================================' || fail "no banner"
echo "desktop program under Xvfb: ok"
