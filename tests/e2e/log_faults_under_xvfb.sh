#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real program with a session log that cannot be written where it belongs, and
# the real program ended by signals in the middle of a game.
#   log_faults_under_xvfb.sh PROGRAM
# Each case runs in a folder of its own; its HOME is private too, so the user data
# folder (the fallback for the log) is $dir/home/.local/share/boramsol.
set -euo pipefail
source "$(dirname "$0")/real_program_lib.sh" "$1"
need_tools Xvfb xdotool import convert

start_xvfb

primary_of() { echo "$dir/session_logs/$LOG_NAME"; }
fallback_of() { echo "$dir/home/.local/share/boramsol/session_logs/$LOG_NAME"; }
banner_shown() { head -n1 "$dir/stdout" | grep -qx '============================================================'; }

# ---------------------------------------------------------------- the log cannot go to its folder
# name | what stands in the log's way | how the obstacle is checked afterwards
fallback_cases=(
  "file_for_folder|echo blocker >\"\$dir/session_logs\"|[[ \$(cat \"\$dir/session_logs\") == blocker ]]"
  "folder_for_log|mkdir -p \"\$(primary_of)\"|[[ -d \"\$(primary_of)\" && -z \$(ls -A \"\$(primary_of)\") ]]"
  "full_device|mkdir -p \"\$dir/session_logs\" && ln -s /dev/full \"\$(primary_of)\"|[[ \$(readlink \"\$(primary_of)\") == /dev/full && -z \$(stray_files \"\$dir/session_logs\") ]]"
)
for entry in "${fallback_cases[@]}"; do
  IFS='|' read -r name make_fault fault_intact <<<"$entry"
  new_case "$name"
  eval "$make_fault"
  launch
  start_game
  end_with TERM
  [[ $status -eq 0 ]] || fail "exit status $status"
  banner_shown || fail "no banner"
  # The row of the game went to the user data folder, the player got one line.
  expect_log "$(fallback_of)" stopped
  expect_stderr "session log: $(primary_of) not writable; saved to $(fallback_of)"
  [[ -z "$(stray_files "$(dirname "$(fallback_of)")")" ]] || fail "leftovers: $(stray_files "$(dirname "$(fallback_of)")")"
  eval "$fault_intact" || fail "the obstacle was changed: $(ls -la "$dir" "$dir/session_logs" 2>&1)"
  echo "ok: $name"
done

# ---------------------------------------------------------------- a real full disk
# /dev/full above is turned away as no regular file before any write. Here the log's
# folder is a tiny file system with no room left (needs the right to mount; skipped
# without it): for a new log nothing can be written, and an existing log whose last
# block has a little room takes only part of the row, which must be cut off again.

# full_disk [LOG]: $dir/session_logs on a 64 KiB file system that holds LOG, if
# given, and a filler that takes all the room left.
full_disk() {
  mkdir -p "$dir/session_logs"
  mount -t tmpfs -o size=64k,mode=755 tmpfs "$dir/session_logs" 2>/dev/null || return 1
  mounts+=("$dir/session_logs")
  if [[ $# -gt 0 ]]; then cp "$1" "$(primary_of)"; fi
  dd if=/dev/zero of="$dir/session_logs/filler" bs=4096 2>/dev/null || true  # ends at "no space left"
}
# nearly_whole_block FILE: a log of whole rows that ends 40 bytes short of a 4096-byte
# block, so that the next row fits only in part.
nearly_whole_block() {
  local row='kelvory_28_boramsol,stopped,2024-05-01T09:00:00,2024-05-01T09:00:00,0,ko,0,0,0,0,0,0'
  { printf '%s\r\n' "$HEADER"; for _ in $(seq 44); do printf '%s\r\n' "$row"; done; } >"$1"
  local pad=$((4096 - 40 - $(stat -c %s "$1") - ${#row} - 2 + 1))
  printf '%s%s\r\n' "${row%0}" "$(printf '%*s' "$pad" '' | tr ' ' 0)" >>"$1"
  [[ $(stat -c %s "$1") -eq 4056 ]] || fail "the prepared log is $(stat -c %s "$1") bytes"
}
digest() { if [[ -e "$1" ]]; then md5sum <"$1"; else echo none; fi; }
for name in full_disk_new_log full_disk_short_write; do
  new_case "$name"
  log_args=()
  if [[ $name == full_disk_short_write ]]; then
    nearly_whole_block "$dir/prepared.csv"
    log_args=("$dir/prepared.csv")
  fi
  if ! full_disk "${log_args[@]}"; then
    echo "skip: $name (no right to mount a file system here)"
    continue
  fi
  before=$(digest "$(primary_of)")
  launch
  start_game
  end_with TERM
  [[ $status -eq 0 ]] || fail "exit status $status"
  expect_log "$(fallback_of)" stopped
  expect_stderr "session log: $(primary_of) not writable; saved to $(fallback_of)"
  [[ "$(digest "$(primary_of)")" == "$before" ]] || fail "the log on the full disk changed"
  whole_lines "$(primary_of)" || fail "a partial line on the full disk"
  [[ -z "$(find "$dir/session_logs" -type f ! -name filler ! -name "$LOG_NAME")" ]] ||
    fail "leftovers: $(ls -A "$dir/session_logs")"
  echo "ok: $name"
done

# ---------------------------------------------------------------- neither folder can be written
# The user data folder cannot be made either: its parent is a regular file.
block_both() {
  echo blocker >"$dir/session_logs"
  mkdir -p "$dir/home/.local"
  echo blocker >"$dir/home/.local/share"
}
waiting="session log: could not save the session row yet (1 waiting)"

# The row waits in memory, the last attempt at exit fails too: it is reported lost.
new_case both_fail
block_both
launch
start_game
end_with TERM
[[ $status -eq 0 ]] || fail "exit status $status"
expect_stderr "$waiting" "session log: 1 session row could not be saved and was lost"
[[ -z "$(find "$dir" -name '*.csv')" ]] || fail "a log appeared: $(find "$dir" -name '*.csv')"
[[ $(cat "$dir/session_logs") == blocker && $(cat "$dir/home/.local/share") == blocker ]] || fail "obstacles changed"
echo "ok: both_fail"

# The row waits in memory while the player goes on; the log's folder comes free before
# the program ends, and the last attempt at exit writes the row there.
new_case both_fail_then_freed
block_both
launch
start_game
key Escape
for _ in $(seq 100); do [[ -s "$dir/stderr" ]] && break; sleep 0.05; done
expect_stderr "$waiting"
rm "$dir/session_logs"
end_with TERM
[[ $status -eq 0 ]] || fail "exit status $status"
expect_log "$(primary_of)" stopped
expect_stderr "$waiting"
[[ -z "$(stray_files "$dir/session_logs")" ]] || fail "leftovers: $(stray_files "$dir/session_logs")"
echo "ok: both_fail_then_freed"

# ---------------------------------------------------------------- signals in the middle of a game
# SDL turns SIGINT and SIGTERM into a window close: the game's row is "stopped", exit 0.
for sig in TERM INT; do
  new_case "sig$sig"
  launch
  start_game
  end_with "$sig"
  [[ $status -eq 0 ]] || fail "exit status $status after SIG$sig"
  expect_log "$(primary_of)" stopped
  expect_stderr
  [[ -z "$(stray_files "$dir/session_logs")" ]] || fail "leftovers: $(stray_files "$dir/session_logs")"
  echo "ok: SIG$sig"
done

# SIGKILL in the second game, after an answer: the first game's row is whole; the
# second's journal beside the log holds its row as it stands, and the next start
# writes it, once, as "stopped" with the counts so far; a normal end leaves no journal.
# A journal: its first line, the line naming its game, then the row.
journal_row() { tail -n +3 "$dir/session_logs/$LOG_NAME".*.journal 2>/dev/null | tr -d '\r'; }
answers_in() { IFS=, read -r -a f <<<"$1"; echo $(( ${f[7]:-0} + ${f[8]:-0} )); }
new_case sigKILL
launch
start_game
key Escape
wait_for_lines "$(primary_of)" 2
wait_for_menu
start_game
for _ in $(seq 12); do
  row=$(journal_row)
  [[ -n "$row" && $(answers_in "$row") -ge 1 ]] && break
  key space  # past the level's study screen, then an answer
  sleep 1.5
done
row=$(journal_row)
[[ -n "$row" && $(answers_in "$row") -ge 1 ]] || fail "no journal with an answer: '$row' ($(ls -A "$dir/session_logs"))"
end_with KILL
[[ $status -eq 137 ]] || fail "exit status $status after SIGKILL"
expect_log "$(primary_of)" stopped
[[ $(journal_row) == "$row" ]] || fail "the journal changed: '$(journal_row)'"
[[ ! -e "$dir/home/.local/share/boramsol/session_logs" ]] || fail "rows in the user data folder"
launch
wait_for_lines "$(primary_of)" 3
expect_log "$(primary_of)" stopped stopped
[[ "$(tail -n 1 "$(primary_of)" | tr -d '\r')" == "$row" ]] || fail "the recovered row is '$(tail -n 1 "$(primary_of)")', the journal held '$row'"
end_with TERM
[[ $status -eq 0 ]] || fail "exit status $status"
expect_stderr "session log: 1 game cut short was written as stopped"
expect_log "$(primary_of)" stopped stopped
[[ -z "$(stray_files "$dir/session_logs")" ]] || fail "leftovers: $(stray_files "$dir/session_logs")"
# And a start after that normal end writes nothing more.
launch
end_with TERM
expect_log "$(primary_of)" stopped stopped
[[ -z "$(stray_files "$dir/session_logs")" ]] || fail "leftovers: $(stray_files "$dir/session_logs")"
echo "ok: SIGKILL"

echo "session log faults under Xvfb: ok"
