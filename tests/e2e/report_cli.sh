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
# Several players. The program copied into a folder of its own, whose session_logs is
# then the first log folder it reads (the player's data folder, the other one, is empty).
mkdir -p bin data && cp "$program" bin/ && report="bin/$(basename "$program")"
logs=bin/session_logs
mkdir -p "$logs"
cp log.csv "$logs/kelvory_28_boramsol_sessions.csv"
XDG_DATA_HOME="$work/data" "$report" -o alone.html > /dev/null || fail "one player: exit $?"
grep -q '님' alone.html && fail "one player's page names a player"
mkdir -p "$logs/abcdefgh" "$logs/bcdefghi"
cp log.csv "$logs/abcdefgh/kelvory_28_boramsol_sessions.csv"
printf 'boramsol players 1\nid\tsymbol\torder\tremoved\tname\nfirst\tflower\t0\t0\t할머니\nabcdefgh\tsun\t1\t0\t<영희>\nbcdefghi\tmoon\t2\t0\t할머니\n' \
    > "$logs/boramsol_players.txt"
before="$(cd "$logs" && find . -type f | sort | xargs md5sum)"
export XDG_DATA_HOME="$work/data"
out="$("$report" -o all.html)"; rc=$?
[ "$rc" -eq 0 ] || fail "several players: exit $rc"
case "$out" in *all.html*3명*) ;; *) fail "the line names neither the page nor the players: $out" ;; esac
for id in first abcdefgh bcdefghi; do
    grep -q "href=\"all-$id.html\"" all.html || fail "the first page does not link $id's page"
    grep -q 'href="all.html"' "all-$id.html" || fail "$id's page does not link back"
done
grep -q '&lt;영희&gt; 님' all.html || fail "a name is not in markup-safe text"
grep -q '&lt;영희&gt; 님' all-abcdefgh.html || fail "her page does not say whose it is"
grep -q '연습한 게임' all-bcdefghi.html && fail "a player without games shows games"
[ "$before" = "$(cd "$logs" && find . -type f | sort | xargs md5sum)" ] || fail "the report changed the log folder"
"$report" --player '<영희>' -o hers.html > /dev/null || fail "--player by name: exit $?"
grep -q '<h1>보람솔 연습 기록 - &lt;영희&gt; 님</h1>' hers.html || fail "--player by name: not her page"
"$report" --player bcdefghi -o other.html > /dev/null || fail "--player by id: exit $?"
for bad in "--player 민수" "--player 할머니" "--player" "--player a --player b" "--player first log.csv"; do
    # shellcheck disable=SC2086
    "$report" $bad > /dev/null 2> err.txt; rc=$?
    [ "$rc" -eq 2 ] || fail "arguments '$bad': exit $rc, expected 2"
    [ -s err.txt ] || fail "arguments '$bad': nothing on stderr"
done
"$report" --player 할머니 2> err.txt; grep -q 'first' err.txt && grep -q 'bcdefghi' err.txt || fail "a shared name does not list the ids"
# The others removed: the first player's report is the one of a device of one player.
cp "$logs/boramsol_players.txt" list.keep
sed -e 's/^\(abcdefgh\tsun\t1\t\)0/\11/' -e 's/^\(bcdefghi\tmoon\t2\t\)0/\11/' list.keep > "$logs/boramsol_players.txt"
"$report" -o left.html > /dev/null || fail "one player left: exit $?"
grep -q '님' left.html && fail "one player left: her page names a player"
cp list.keep "$logs/boramsol_players.txt"

# A damaged list: the report still finds the players by their folders, says so, and
# leaves the list as it is for the game to set aside.
printf 'boramsol players 1\nid\tsymbol\n' > "$logs/boramsol_players.txt"
before="$(cd "$logs" && find . -type f | sort | xargs md5sum)"
out="$("$report" -o damaged.html)"; rc=$?
[ "$rc" -eq 0 ] || fail "a damaged list: exit $rc"
case "$out" in *'사람 목록을 읽을 수 없어'*) ;; *) fail "a damaged list is not said: $out" ;; esac
grep -q 'href="damaged-abcdefgh.html"' damaged.html || fail "a damaged list: a player's folder not found"
[ "$before" = "$(cd "$logs" && find . -type f | sort | xargs md5sum)" ] || fail "the report changed a damaged list"
echo "report program: all checks passed"
