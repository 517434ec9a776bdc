#!/usr/bin/env bash
# The Windows setup under Wine, as a family member would use it: an older version
# installed silently (/S) and played, then this one installed over it; the program
# in %LOCALAPPDATA%\Programs\boramsol\ with the mark of an installed program, the
# Start-menu and desktop shortcuts 보람솔 pointing at it, the "앱 및 기능" entry (name,
# publisher, version, icon, size, uninstaller); the game started from the shortcut's
# target in a virtual X screen writes its row to %APPDATA%\boramsol\session_logs\ and
# the upgrade keeps the earlier one; then the uninstaller (/S) removes the program, the
# shortcuts and the entry, and leaves the log.
#   windows_setup_under_wine.sh BUILD    (scripts/windows.sh's build-windows/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
setup="$build/boramsol-setup-x64.exe"
version=$(cat "$build/boramsol-version.txt")
source "$here/wine_lib.sh"
source "$here/x_lib.sh"
need_tools Xvfb openbox xdotool import convert python3 makensis
pictures=$work
# The prefix's user folders (Desktop, ...) stay inside $work, and Wine makes no menu
# entries of its own on this machine for the Start-menu shortcuts.
export HOME="$work/home"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
mkdir -p "$HOME"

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
start_watchdog 280

[[ -f $setup ]] || fail "no setup at $setup (scripts/windows.sh makes it)"

# A version text of a Windows program (its version resource), or "" when it has none.
pe_version() {
  python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
key = (sys.argv[2] + "\0").encode("utf-16-le")
at = data.find(key)
if at < 0:
    sys.exit(0)
at += len(key)
at += (-at) % 4
end = at
while data[end:end + 2] != b"\0\0":
    end += 2
print(data[at:end].decode("utf-16-le"))
PY
}
case_name=versions
for exe in "$setup" "$build/boramsol.exe" "$build/boramsol-report.exe"; do
  [[ $(pe_version "$exe" ProductVersion) == "$version" ]] ||
    fail "$(basename "$exe") says version '$(pe_version "$exe" ProductVersion)', the build $version"
done
[[ $(pe_version "$build/boramsol.exe" ProductName) == 보람솔 ]] || fail "boramsol.exe has no product name 보람솔"
# The zip is not an install: without the mark its game keeps the log beside itself.
python3 -c 'import sys, zipfile
sys.exit(any(n.endswith("/boramsol-installed") for n in zipfile.ZipFile(sys.argv[1]).namelist()))' \
  "$build/boramsol-windows-x64.zip" || fail "the zip carries the mark of an installed program"

# An older version's setup, made from the same files with an older number.
older="$work/boramsol-setup-old.exe"
stage="$build/setup"
makensis -V1 -INPUTCHARSET UTF8 -DVERSION=0.0.1 "-DPUBLISHER=$(cat "$build/boramsol-publisher.txt")" "-DFILES=$stage/files" \
  "-DFILE_LIST=$stage/files.nsh" "-DUNINSTALL_LIST=$stage/unfiles.nsh" -DSIZE_KB=1000 "-DOUTFILE=$older" \
  "$here/../../packaging/windows/boramsol-setup.nsi" >/dev/null || fail "no older setup could be made"

start_xvfb
openbox >/dev/null 2>&1 &
wm_pid=$!
make_prefix korean

user=$(whoami)
local_appdata=$(unix_path "C:\\users\\$user\\AppData\\Local")
appdata=$(unix_path "C:\\users\\$user\\AppData\\Roaming")
desktop=$(unix_path "C:\\users\\$user\\Desktop")
[[ -d $local_appdata && -d $appdata ]] || fail "no AppData folders in the prefix"
app="$local_appdata/Programs/boramsol"
app_windows="C:\\users\\$user\\AppData\\Local\\Programs\\boramsol"
start_menu="$appdata/Microsoft/Windows/Start Menu/Programs/보람솔.lnk"
desktop_link="$desktop/보람솔.lnk"
log="$appdata/boramsol/session_logs/$LOG_NAME"
key_name='Software\Microsoft\Windows\CurrentVersion\Uninstall\boramsol'

# run_setup EXE [ARG...]: runs it and waits until every program of the prefix has ended.
run_setup() {
  local exe=$1
  shift
  (cd "$work" && "$WINE" "$exe" "$@" >"$work/setup.out" 2>&1) || fail "$(basename "$exe") $* failed: $(cat "$work/setup.out")"
  "$WINESERVER" -w 2>/dev/null || true
}
entry() {  # the Uninstall key's values (the registry file is saved once the server has ended)
  "$WINESERVER" -w 2>/dev/null || true
  python3 "$here/read_wine_registry.py" "$WINEPREFIX/user.reg" "$key_name"
}
value() { sed -n "s/^$1=//p" <<<"$2"; }

key() { xdotool key "$1"; }
# open_game LINK: the game started as the shortcut starts it (its target, in its
# working folder), up to its menu. play_from_shortcut LINK ROWS: that, then a game
# started and left until the log holds ROWS rows, and the window closed.
open_game() {
  local link target workdir
  link=$(python3 "$here/read_lnk.py" "$1") || fail "cannot read $1"
  target=$(value target "$link")
  workdir=$(value working_dir "$link")
  (cd "$(unix_path "$workdir")" && exec env SDL_AUDIODRIVER=dummy "$WINE" "$(unix_path "$target")" \
     >"$work/$case_name.stdout" 2>"$work/$case_name.stderr") &
  game_pid=$!
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^보람솔$' 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window opened: $(cat "$work/$case_name.stderr")"
    sleep 0.1
  done
  [[ -n $wid ]] || fail "no window captioned 보람솔"
  sleep 1
  local ok=0
  for _ in $(seq 50); do
    shot "$case_name-menu"
    [[ "$(pixel "$case_name-menu" 5 5)" == "$BACKGROUND" ]] && { ok=1; break; }
    sleep 0.1
  done
  [[ $ok -eq 1 ]] || fail "the menu never appeared"
}
# close_game: Alt+F4, as the player would; the program ends with status 0.
close_game() {
  key alt+F4
  for _ in $(seq 150); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "still running 15 s after Alt+F4"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [[ $status -eq 0 ]] || fail "exit status $status"
  [[ ! -s "$work/$case_name.stderr" ]] || fail "standard error: $(cat "$work/$case_name.stderr")"
}
play_from_shortcut() {
  open_game "$1"
  local ok=0
  for _ in $(seq 3); do
    key space
    for _ in $(seq 30); do
      shot "$case_name-playing"
      [[ "$(pixel "$case_name-playing" 160 270)" == "$BORDER" ]] && { ok=1; break 2; }
      sleep 0.1
    done
  done
  [[ $ok -eq 1 ]] || fail "no game started"
  key Escape
  for _ in $(seq 100); do
    [[ -f $log && $(wc -l <"$log") -ge $(($2 + 1)) ]] && break
    sleep 0.1
  done
  close_game
}

# check_installed VERSION: the program's files, the shortcuts and the entry.
check_installed() {
  local want=$1 f
  for f in boramsol.exe boramsol-report.exe uninstall.exe boramsol-installed RESEARCH_BASIS.md \
           assets/fonts/BoramsolFallbackSans.ttf licenses/libsdl2.txt; do
    [[ -f "$app/$f" ]] || fail "the install has no $f: $(ls -R "$app" 2>&1 | head -n 20)"
  done
  [[ ! -e "$app/읽어 주세요.txt" ]] || fail "the setup installed the zip's read-me"
  for link in "$start_menu" "$desktop_link"; do
    [[ -f $link ]] || fail "no shortcut $link"
    local fields
    fields=$(python3 "$here/read_lnk.py" "$link")
    [[ $(value target "$fields") == "$app_windows\\boramsol.exe" ]] ||
      fail "$(basename "$link") points at '$(value target "$fields")', not $app_windows\\boramsol.exe"
    [[ $(value working_dir "$fields") == "$app_windows" ]] || fail "$(basename "$link") starts in '$(value working_dir "$fields")'"
    [[ $(value icon "$fields") == "$app_windows\\boramsol.exe" ]] || fail "$(basename "$link") has icon '$(value icon "$fields")'"
  done
  local values
  values=$(entry) || fail "no Uninstall entry $key_name"
  [[ $(value DisplayName "$values") == 보람솔 ]] || fail "DisplayName: $(value DisplayName "$values")"
  [[ $(value DisplayVersion "$values") == "$want" ]] || fail "DisplayVersion: $(value DisplayVersion "$values"), expected $want"
  [[ $(value Publisher "$values") == '보람솔 만든 사람들' ]] || fail "Publisher: $(value Publisher "$values")"
  [[ $(value DisplayIcon "$values") == "$app_windows\\boramsol.exe,0" ]] || fail "DisplayIcon: $(value DisplayIcon "$values")"
  [[ $(value UninstallString "$values") == "\"$app_windows\\uninstall.exe\"" ]] || fail "UninstallString: $(value UninstallString "$values")"
  local size
  size=$(value EstimatedSize "$values")
  [[ $size -gt 500 && $size -lt 100000 ]] || fail "EstimatedSize: $size KB"
}

# ---- 1. an older version, installed and played from the Start menu
case_name=older_version
run_setup "$older" /S
check_installed 0.0.1
play_from_shortcut "$start_menu" 1
expect_log "$log" stopped
[[ ! -e "$app/session_logs" ]] || fail "the installed game wrote its log into its own folder"
echo "stale" >"$app/assets/fonts/left-from-older.txt"
echo "ok: $case_name"

# ---- 2. this version over it: the log stays, no file of the older one is left
case_name=upgrade
run_setup "$setup" /S
check_installed "$version"
[[ ! -e "$app/assets/fonts/left-from-older.txt" ]] || fail "a file of the older version is left"
expect_log "$log" stopped
play_from_shortcut "$desktop_link" 2
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 3. the same version once more (a repair by running the setup again); while the
# game is open the setup changes nothing and ends with exit code 2
case_name=reinstall
open_game "$desktop_link"
before=$(stat -c %Y "$app/boramsol.exe")
sleep 1
status=0
(cd "$work" && "$WINE" "$setup" /S >/dev/null 2>&1) || status=$?
[[ $status -eq 2 ]] || fail "the setup over the open game ended with $status, expected 2"
[[ $(stat -c %Y "$app/boramsol.exe") == "$before" ]] || fail "the setup replaced the open game's program"
close_game
run_setup "$setup" /S
check_installed "$version"
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 4. uninstalled: program, shortcuts and entry go, the log stays
case_name=uninstall
run_setup "$app/uninstall.exe" /S
for _ in $(seq 100); do [[ -e "$app/boramsol.exe" ]] || break; sleep 0.1; done
[[ ! -e $app ]] || fail "left in the program's folder: $(cd "$app" && find . | head)"
[[ ! -e $start_menu && ! -e $desktop_link ]] || fail "a shortcut is left"
if entry >/dev/null; then fail "the Uninstall entry is left"; fi
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 5. installed again after the uninstall: the next row joins the kept log
case_name=after_uninstall
run_setup "$setup" /S
check_installed "$version"
play_from_shortcut "$start_menu" 3
expect_log "$log" stopped stopped stopped
echo "ok: $case_name"
echo "setup under Wine ($(( $(stat -c %s "$setup") / 1024 )) KiB, version $version): ok"
