#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The report program's arguments, exit codes and the page it writes.
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work" || exit 1
printf 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,hints_used,restarts,score\r\n' > log.csv
printf 'kelvory_28_boramsol,completed,2024-05-01T10:00:00,2024-05-01T10:10:00,600,ko,3,8,2,0,0,8\r\n' >> log.csv
printf 'kelvory_28_boramsol,finished,2024-05-01T10:00:00,2024-05-01T10:10:00,600,ko,3,8,2,0,0,8\r\n' >> log.csv

out="$("$program" -o page.html log.csv)"; rc=$?
[ "$rc" -eq 0 ] || fail "a readable log: exit $rc"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "expected one line, got: $out"
case "$out" in *page.html*1개*1개*) ;; *) fail "the line names neither the page nor the counts: $out" ;; esac
grep -q '보람솔 연습 기록' page.html || fail "page.html lacks its title"

# Without -o the page goes to the current folder; a missing log still gives a page.
"$program" missing.csv > /dev/null || fail "a missing log: exit $?"
grep -q '아직 기록이 없습니다.' boramsol-report.html || fail "the empty page does not say so"

for bad in "-o" "-x" "-o a.html -o b.html"; do
    # shellcheck disable=SC2086
    "$program" $bad > /dev/null 2> err.txt; rc=$?
    [ "$rc" -eq 2 ] || fail "arguments '$bad': exit $rc, expected 2"
    [ -s err.txt ] || fail "arguments '$bad': nothing on stderr"
done

"$program" -o "$work/no/such/folder/page.html" log.csv > /dev/null 2> err.txt; rc=$?
[ "$rc" -eq 1 ] || fail "an unwritable page: exit $rc, expected 1"
[ "$(wc -l < err.txt)" -eq 1 ] || fail "an unwritable page: expected one line on stderr"
echo "report program: all checks passed"
