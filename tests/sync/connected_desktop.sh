#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real desktop program connected to a test database with a code, in a virtual X
# screen: two games played and left with Escape, and after each the database holds one
# more row document. Run by desktop.test.mjs, which sets the database up.
#   connected_desktop.sh PROGRAM CODE ALL_ROWS_URL ADMIN:PASSWORD
set -euo pipefail
program=$1
code=$2
rows_url=$3
admin=$4

work=$(mktemp -d)
source "$(dirname "$0")/../e2e/x_lib.sh"
desktop_program_in_work "$program"
export HOME="$work/home"
unset XDG_DATA_HOME
data="$HOME/.local/share/boramsol"

stored_rows() { curl -sS --max-time 5 -u "$admin" "$rows_url" | grep -o '"id":"row:' | wc -l; }
until_rows() {
  for _ in $(seq 100); do
    [[ $(stored_rows) -eq $1 ]] && return 0
    sleep 0.1
  done
  fail "expected $1 row document(s) in the database, it has $(stored_rows)"
}

# Connecting: a wrong code changes nothing, a right one is kept for this user alone.
if "$work/boramsol" --connect "${code%?}" >"$work/stdout" 2>"$work/stderr"; then fail "a cut code connected"; fi
grep -q "틀린 글자" "$work/stderr" || fail "the cut code was not named: $(cat "$work/stderr")"
[[ ! -e "$data/sync" ]] || fail "a refused code left $data/sync"
"$work/boramsol" --connect "$code" >"$work/stdout" 2>"$work/stderr" || fail "--connect failed: $(cat "$work/stderr")"
grep -q "연결했습니다" "$work/stdout" || fail "--connect said: $(cat "$work/stdout")"
[[ "$(stat -c %a "$data/sync/connection.txt")" == 600 ]] || fail "the connection file is $(stat -c %a "$data/sync/connection.txt")"
[[ "$(stat -c %a "$data/sync")" == 700 ]] || fail "the connection folder is $(stat -c %a "$data/sync")"

start_xvfb
SDL_AUDIODRIVER=dummy "$work/boramsol" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
find_game_window
pictures=$work
log="$work/session_logs/$LOG_NAME"

play_and_leave() {
  until_shot "menu$1" is_pixel "menu$1" 160 270 "$BACKGROUND" || fail "no menu before game $1"
  sleep 0.6  # a press as soon as the menu shows is guarded
  key space
  until_shot "playing$1" is_pixel "playing$1" 160 270 "$BORDER" || fail "no board in game $1"
  key Escape
  until_shot "left$1" is_pixel "left$1" 160 270 "$BACKGROUND" || fail "no menu after game $1"
}

play_and_leave 1
expect_log "$log" stopped
until_rows 1
play_and_leave 2
expect_log "$log" stopped stopped
until_rows 2

kill -TERM "$game_pid"
wait "$game_pid" || fail "the program ended with $?: $(cat "$work/stderr")"
game_pid=""
[[ -z "$(cat "$work/stderr")" ]] || fail "the program wrote: $(cat "$work/stderr")"
# The checkpoint of the one player is kept beside the code; the log is only read.
grep -Eq '^2 [0-9a-f]{64}$' "$data/sync/checkpoint-first.txt" || fail "checkpoint: $(cat "$data/sync/checkpoint-first.txt" 2>/dev/null)"
expect_log "$log" stopped stopped

"$work/boramsol" --disconnect >"$work/stdout" 2>&1 || fail "--disconnect failed: $(cat "$work/stdout")"
[[ ! -e "$data/sync" ]] || fail "--disconnect left $data/sync"
echo "connected desktop: 2 games, 2 row documents"
