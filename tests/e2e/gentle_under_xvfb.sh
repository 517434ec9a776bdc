#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# "천천히 배우기" in the real desktop program, in a virtual X screen: S on the menu
# turns it on and the program keeps it in its settings file beside the session log;
# the next run starts with it on, an answer's message then waits (three seconds
# here, 180 frames) until Return, and the game's row counts the answer once. Where
# the settings file cannot be written, the user's data folder keeps it, silently.
#   gentle_under_xvfb.sh PROGRAM
set -euo pipefail
program=$1

work=$(mktemp -d)
source "$(dirname "$0")/x_lib.sh"
desktop_program_in_work "$program"
pictures=$work
settings="$work/boramsol_settings.txt"
log="$work/session_logs/$LOG_NAME"
ACCENT="233,176,82"
WHITE="255,255,255"

start_xvfb

launch() {
  HOME="$work/home" SDL_AUDIODRIVER=dummy "$work/boramsol" >"$work/stdout" 2>"$work/stderr" &
  game_pid=$!
  find_game_window
}
quit() {
  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || fail "exit status $status"
  [[ ! -s "$work/stderr" ]] || fail "the program wrote to stderr"
}
# Inside the menu's toggle (top right corner) and inside the "다음" button of a
# waiting message (right end of the question board).
TOGGLE=(1400 68)
NEXT=(990 270)

# First run: off until chosen; S turns it on and writes the settings file.
launch
until_shot menu is_pixel menu "${TOGGLE[@]}" "$WHITE" || fail "toggle not off at first: $(pixel menu "${TOGGLE[@]}")"
key s
until_shot menu_on is_pixel menu_on "${TOGGLE[@]}" "$ACCENT" || fail "toggle not on after S"
quit
[[ "$(cat "$settings" 2>/dev/null)" == "gentle_learning=on" ]] || fail "settings file: $(cat "$settings" 2>&1)"

# Second run: on from the start; the answer's message waits for Return.
launch
until_shot menu2 is_pixel menu2 "${TOGGLE[@]}" "$ACCENT" || fail "the choice was not kept"
key space
until_shot playing is_pixel playing 160 270 "$BORDER" || fail "no question"
sleep 0.5  # she reads the question first: a press within 0.4 s of it does nothing
key space
until_shot waiting is_pixel waiting "${NEXT[@]}" "$ACCENT" || fail "no 다음 button after the answer"
sleep 3
shot still_waiting
is_pixel still_waiting "${NEXT[@]}" "$ACCENT" || fail "the message did not wait"
key Return
until_shot next_question is_pixel next_question "${NEXT[@]}" "$WHITE" || fail "Return did not go on"
key Escape
until_shot menu3 is_pixel menu3 "${TOGGLE[@]}" "$ACCENT" || fail "no menu after Escape"
quit
[[ $(wc -l <"$log") -eq 2 ]] || fail "expected header and one row: $(cat "$log")"
row=$(tail -n1 "$log" | tr -d '\r')
IFS=, read -r -a f <<<"$row"
[[ "${f[1]}" == stopped && $(( f[7] + f[8] )) -eq 1 && "${f[11]}" == "${f[7]}" ]] || fail "row: $row"

# A settings file that cannot be written beside the log (a folder in its place, as
# in a folder the player may not write to): off at first, and S keeps the choice in
# the user's data folder instead, silently; the next run has it.
rm -f "$settings"
mkdir "$settings"
launch
until_shot menu4 is_pixel menu4 "${TOGGLE[@]}" "$WHITE" || fail "not off with an unreadable file"
key s
until_shot menu5 is_pixel menu5 "${TOGGLE[@]}" "$ACCENT" || fail "S did nothing with an unwritable file"
quit
[[ -d "$settings" ]] || fail "the folder in the settings file's place was touched"
kept=$(find "$work/home" -name boramsol_settings.txt)
[[ -n "$kept" && "$(cat "$kept")" == "gentle_learning=on" ]] || fail "not kept in the data folder: $kept"
launch
until_shot menu6 is_pixel menu6 "${TOGGLE[@]}" "$ACCENT" || fail "the data folder's choice was not read"
quit
echo "천천히 배우기 under Xvfb: ok"
