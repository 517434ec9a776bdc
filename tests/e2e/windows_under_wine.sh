#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Windows program from its zip, under Wine in a virtual X screen with a window
# manager (openbox: without one, Wine windows get no keys): the banner, the window
# and its caption, a game started and left with Escape, its row beside the program;
# then the log's folder blocked and the row found in %APPDATA%, also when the user
# folder is named in Hangul; and the report program on those logs.
#   windows_under_wine.sh ZIP
# The package is unpacked under a folder named in Hangul, and the program is started
# from another folder: its resource folder is its own folder, whatever the current one.
set -euo pipefail
zip=$(realpath "$1")
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/x_lib.sh"
need_tools Xvfb openbox xdotool import convert python3
pictures=$work

wm_pid="" game_pid=""
cleanup() {
  set +e
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  stop_wine
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  stop_xvfb
  stop_watchdog
  rm -rf "$work"
}
trap cleanup EXIT
start_watchdog 240

# ---- the screen, the window manager, the prefix, the package
start_xvfb
openbox >/dev/null 2>&1 &
wm_pid=$!
make_prefix korean

home="$work/사용자/보람솔"
mkdir -p "$home" "$work/elsewhere"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$home"
app="$home/boramsol"
[[ -f "$app/boramsol.exe" && -f "$app/assets/fonts/BoramsolFallbackSans.ttf" &&
   -f "$app/assets/fonts/BoramsolNamesSans.ttf" && -f "$app/읽어 주세요.txt" ]] ||
  fail "the zip lacks the program, its assets or the read-me: $(ls -R "$home")"

# The game is a window program (no console window when started from Explorer), the
# report program a console program; the licences of what is linked in lie beside them.
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [[ -n $objdump ]]; then
  game_headers=$("$objdump" -p "$app/boramsol.exe")
  report_headers=$("$objdump" -p "$app/boramsol-report.exe")
  grep -qE '^Subsystem.*\(Windows GUI\)' <<<"$game_headers" || fail "boramsol.exe is no window program"
  grep -qE '^Subsystem.*\(Windows CUI\)' <<<"$report_headers" || fail "boramsol-report.exe is no console program"
  dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$game_headers" | sort | tr '\n' ' ')
  [[ $dlls != *sdl* && $dlls != *freetype* && $dlls != *libstdc* && $dlls != *libgcc* && $dlls != *winpthread* ]] ||
    fail "boramsol.exe needs DLLs that are not shipped: $dlls"
fi
for licence in libsdl2 freetype libsdl2-ttf libsdl2-image curl mingw-w64-runtime gcc-runtime; do
  [[ -s "$app/licenses/$licence.txt" ]] || fail "no licence $licence.txt in the zip"
done
# The fonts' licences: whatever lies beside the fonts, copied to licenses\fonts.
font_notes=0
for note in "$app"/assets/fonts/*; do
  case "${note,,}" in *.ttf | *.otf | *.ttc) continue ;; esac
  [[ -s "$app/licenses/fonts/$(basename "$note")" ]] || fail "no copy of $(basename "$note") in licenses\fonts"
  font_notes=$((font_notes + 1))
done
[[ $font_notes -gt 0 ]] || fail "no licence beside the fonts"

key() { xdotool key "$1"; }

# launch: starts the program from another folder and waits for its menu ($wid).
launch() {
  start_wine_game "$work/elsewhere" "$app/boramsol.exe"
}

# start_game: Space on the menu until the question board shows.
start_game() {
  for _ in $(seq 3); do
    key space
    for _ in $(seq 30); do
      shot "$case_name-playing"
      [[ "$(pixel "$case_name-playing" 160 270)" == "$BORDER" ]] && return 0
      sleep 0.1
    done
  done
  fail "no game started"
}

# play_and_leave: Space starts a game, Escape leaves it (a "stopped" row).
play_and_leave() {
  start_game
  key Escape
}

# wait_for_exit WHAT: until the program has ended, at most 15 s after WHAT.
wait_for_exit() {
  for _ in $(seq 150); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then fail "still running 15 s after $1"; fi
}

# close_window: as the player would (Alt+F4); the program ends with status 0.
close_window() {
  key alt+F4
  local status=0
  wait_for_exit Alt+F4
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || fail "exit status $status"
}

# wait_for_file FILE
wait_for_file() {
  for _ in $(seq 100); do [[ -s "$1" ]] && return 0; sleep 0.1; done
  fail "no file at $1"
}

# ---- 1. a game beside the program
case_name=beside_the_program
launch
want_banner=$(printf '%s\n' "$(printf '=%.0s' $(seq 60))" "보람솔" "속담의 앞부분을 보고 뒷말을 이어 보세요." \
  "$(printf '=%.0s' $(seq 60))" "현재 플랫폼: Windows")
[[ "$(tr -d '\r' <"$work/$case_name.stdout")" == "$want_banner" ]] ||
  fail "the banner differs: $(cat "$work/$case_name.stdout")"
read -r width height < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[[ $width -eq 1440 && $height -eq 900 ]] || fail "the window is ${width}x$height, expected 1440x900 on 1920x1080"
play_and_leave
wait_for_file "$app/session_logs/$LOG_NAME"
close_window
expect_log "$app/session_logs/$LOG_NAME" stopped
[[ ! -s "$work/$case_name.stderr" ]] || fail "standard error: $(cat "$work/$case_name.stderr")"
echo "ok: $case_name"

# ---- 2. the program's folder cannot take the log: the row goes to %APPDATA%
case_name=appdata_fallback
rm -rf "$app/session_logs"
echo blocker >"$app/session_logs"
appdata=$(unix_path 'C:\users\'"$(whoami)"'\AppData\Roaming')
[[ -d $appdata ]] || appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' | grep -v /Public/ | head -n1)
[[ -d $appdata ]] || fail "no AppData\\Roaming in the prefix"
launch
play_and_leave
wait_for_file "$appdata/boramsol/session_logs/$LOG_NAME"
close_window
expect_log "$appdata/boramsol/session_logs/$LOG_NAME" stopped
[[ $(cat "$app/session_logs") == blocker ]] || fail "the blocking file was changed"
grep -qE '^session log: .*\\boramsol\\session_logs\\kelvory_28_boramsol_sessions\.csv not writable; saved to C:\\.*\\AppData\\Roaming\\boramsol\\session_logs\\kelvory_28_boramsol_sessions\.csv$' \
  <(tr -d '\r' <"$work/$case_name.stderr") || fail "no note of the fallback: $(cat "$work/$case_name.stderr")"
grep -q '사용자\\보람솔' "$work/$case_name.stderr" || fail "the note lost the Hangul folder names: $(cat "$work/$case_name.stderr")"
echo "ok: $case_name"

# ---- 3. the same with the user's data folder named in Hangul
case_name=hangul_appdata
"$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v AppData /t REG_EXPAND_SZ /d 'C:\users\김영희\AppData\Roaming' /f >/dev/null 2>&1 || fail "reg add failed"
"$WINESERVER" -w 2>/dev/null || true
korean_appdata="$WINEPREFIX/drive_c/users/김영희/AppData/Roaming"
launch
play_and_leave
wait_for_file "$korean_appdata/boramsol/session_logs/$LOG_NAME"
close_window
expect_log "$korean_appdata/boramsol/session_logs/$LOG_NAME" stopped
expect_log "$appdata/boramsol/session_logs/$LOG_NAME" stopped   # untouched
grep -q 'saved to C:\\users\\김영희\\AppData\\Roaming\\boramsol\\session_logs\\' <(tr -d '\r' <"$work/$case_name.stderr") ||
  fail "the note does not name the Hangul folder: $(cat "$work/$case_name.stderr")"
echo "ok: $case_name"

# ---- 4. the report program reads the logs and writes its page to a Hangul file name
case_name=report
rm -f "$app/session_logs"
mkdir -p "$app/session_logs"
cp "$WINEPREFIX/drive_c/users/김영희/AppData/Roaming/boramsol/session_logs/$LOG_NAME" "$app/session_logs/$LOG_NAME"
out_windows="Z:$(tr / '\\' <<<"$work/elsewhere/보고서.html")"
(cd "$work/elsewhere" && "$WINE" "$app/boramsol-report.exe" -o "$out_windows" "$app/session_logs/$LOG_NAME") \
  >"$work/report.stdout" 2>"$work/report.stderr" || fail "the report program failed: $(cat "$work/report.stderr")"
[[ -s "$work/elsewhere/보고서.html" ]] || fail "no page at 보고서.html: $(cat "$work/report.stdout" "$work/report.stderr")"
grep -q '보고서를 썼습니다: .*보고서.html (기록 1개' "$work/report.stdout" || fail "report said: $(cat "$work/report.stdout")"
echo "ok: $case_name"

# ---- 5. the player logs off (or shuts down) in the middle of a game: Windows tells
# the window and ends the program; the game's row is written all the same.
case_name=session_end
launch
start_game
before=$(wc -l <"$app/session_logs/$LOG_NAME")
timeout 60 "$WINE" wineboot --end-session >/dev/null 2>&1 || fail "wineboot --end-session failed"
wait_for_exit "the session ended"
game_pid=""
[[ $(wc -l <"$app/session_logs/$LOG_NAME") -eq $((before + 1)) ]] ||
  fail "no row for the game open when the session ended: $(cat "$app/session_logs/$LOG_NAME")"
tail -n1 "$app/session_logs/$LOG_NAME" | grep -qE "^kelvory_28_boramsol,stopped,$ISO,$ISO,[0-9]+,ko(,[0-9]+){6}"$'\r$' ||
  fail "the last row is '$(tail -n1 "$app/session_logs/$LOG_NAME")'"
echo "ok: $case_name"

# ---- 6. started from a console (no redirection): the banner shows in that console,
# in Korean. `script` gives Wine a terminal, which Wine's cmd uses as its console;
# the game (a window program, here without a screen) attaches to it.
case_name=console
"$WINESERVER" -k 2>/dev/null || true
(cd "$work/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 \
  script -qfec "timeout 6 '$WINE' cmd /c '$(tr / '\\' <<<"Z:$app/boramsol.exe")'" "$work/console.typescript") \
  >/dev/null 2>&1 || true
"$WINESERVER" -k 2>/dev/null || true
# Cursor moves stand for blanks on Wine's terminal console.
shown=$(sed -e 's/\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[?0-9;]*[a-zA-Z]//g' -e 's/\r//g' "$work/console.typescript")
grep -qx '============================================================' <<<"$shown" || fail "no banner on the console: $shown"
grep -qx '보람솔' <<<"$shown" || fail "the title is not on the console as Korean text: $shown"
grep -qE '^현재 ?플랫폼: ?Windows$' <<<"$shown" || fail "no platform line on the console: $shown"
echo "ok: $case_name"
