#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Plays the real desktop program in a virtual X screen: the window and its caption,
# the menu, a game started and left with Escape, a resize in the middle of a game
# (the picture must survive it), a game left by the top bar's 그만하기 and its question,
# and a close by the window manager's quit signal.
# Each game must leave one "stopped" row; the program must end silently with 0.
#   desktop_under_xvfb.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail
program=$1
shots=${2:-}

work=$(mktemp -d)
source "$(dirname "$0")/x_lib.sh"
desktop_program_in_work "$program"

start_xvfb

HOME="$work/home" SDL_AUDIODRIVER=dummy "$work/boramsol" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!

find_game_window

pictures=$work
# shot NAME: the window's picture as $work/NAME.png, and a copy in the screenshot
# folder when one is given (this script's own shot, in place of x_lib.sh's).
shot() {
  timeout 10 import -silent -window "$wid" "png:$work/$1.png" || fail "no screenshot $1"
  [[ -n "$shots" ]] && cp "$work/$1.png" "$shots/$1.png"
  return 0
}
size_of() { convert "$work/$1.png" -format '%w x %h' info:; }
is_size() { [[ "$(size_of "$1")" == "$2" ]]; }
has_rows() { [[ -f "$log" && $(wc -l <"$log") -eq $1 ]]; }

log="$work/session_logs/$LOG_NAME"

until_shot menu is_pixel menu 5 5 "$BACKGROUND" || fail "menu background is $(pixel menu 5 5)"
is_size menu "1440 x 900" || fail "window is $(size_of menu)"

key space
# The board's left border at the height of its middle.
until_shot playing is_pixel playing 160 270 "$BORDER" ||
  fail "no board on the question screen ($(pixel playing 160 270))"

# A bigger window: the layout keeps its size, the new area shows the background.
xdotool windowsize "$wid" 1600 960
until_shot resized is_size resized "1600 x 960" || fail "resized window is $(size_of resized)"
until_shot resized is_pixel resized 1550 940 "$BACKGROUND" || fail "new area is $(pixel resized 1550 940)"
is_pixel resized 160 270 "$BORDER" || fail "board gone after the resize ($(pixel resized 160 270))"

key Escape
until_shot menu_again is_pixel menu_again 160 270 "$BACKGROUND" || fail "no menu after Escape"
has_rows 2 || fail "expected header and one row, got: $(cat "$log" 2>/dev/null)"

key i
until_shot guide is_pixel guide 160 270 "$BACKGROUND"
key Escape
key Return
until_shot playing_again is_pixel playing_again 160 270 "$BORDER" || fail "no second game"

# The top bar's 그만하기 asks "그만할까요?" over a veiled board; Escape keeps playing,
# and the question's own 그만하기 (after its guard, by the arrow and Return) leaves.
veiled() { ! is_pixel "$1" 160 270 "$BORDER"; }
click_stop() { xdotool mousemove --window "$wid" 1290 75 click 1; }
sleep 0.6  # a press as soon as the question shows is taken for a double click's second
click_stop
until_shot stop_question veiled stop_question || fail "no question after 그만하기"
has_rows 2 || fail "the question wrote a row: $(cat "$log")"
key Escape
until_shot kept_playing is_pixel kept_playing 160 270 "$BORDER" || fail "Escape on the question did not keep playing"
sleep 0.6
click_stop
until_shot stop_again veiled stop_again || fail "no question after a second 그만하기"
sleep 0.6
key Right
key Return
until_shot menu_after_stop is_pixel menu_after_stop 160 270 "$BACKGROUND" || fail "the question's 그만하기 did not leave"
has_rows 3 || fail "expected the header and two rows, got: $(cat "$log" 2>/dev/null)"
sleep 0.6  # the menu after the question's press is guarded like a new screen
key Return
until_shot playing_third is_pixel playing_third 160 270 "$BORDER" || fail "no third game"

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
[[ ! -s "$work/stderr" ]] || fail "the program wrote to stderr"
[[ $(wc -l <"$log") -eq 4 ]] || fail "expected three rows, got: $(cat "$log")"
grep -c ',stopped,' "$log" | grep -qx 3 || fail "rows are not all stopped: $(cat "$log")"
head -n1 "$work/stdout" | grep -qx '============================================================' || fail "no banner"
echo "desktop program under Xvfb: ok"
