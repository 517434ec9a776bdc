#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Windows setup under Wine, as a family member would use it, in a Korean Windows
# (the ko_KR.UTF-8 locale and a Korean face for the dialogs): an older version installed
# silently (/S) and played, then this one installed over it page by page, each page's
# picture checked for Hangul drawn as letters and not as boxes (boxes_instead_of_text.py);
# the program in %LOCALAPPDATA%\Programs\boramsol\ with the mark of an installed program,
# the Start-menu and desktop shortcuts 보람솔 pointing at it, the "앱 및 기능" entry (name,
# publisher, version, icon, size, uninstaller, folder); the game started from the
# shortcut's target in a virtual X screen writes its row to
# %APPDATA%\boramsol\session_logs\ and every later step keeps the earlier rows. The
# older setup over this one asks first: told no it changes nothing, told yes it goes back
# (a silent one changes nothing); a setup signed with a test certificate installs signed programs and
# a signed uninstaller; the uninstaller's pages remove the program, the shortcuts and the
# entry and leave the log; a game installed with /D= into another folder is upgraded
# there by a setup run without /D=, and moved back with /D= leaves no copy behind.
#   windows_setup_under_wine.sh BUILD    (scripts/windows.sh's build-windows/)
# With BORAMSOL_SHOTS=FOLDER the pages' pictures are kept there.
# (Wine writes the shortcuts' non-Unicode paths in the Korean code page, cp949.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
setup="$build/boramsol-setup-x64.exe"
version=$(cat "$build/boramsol-version.txt")
source "$here/wine_lib.sh"
source "$here/x_lib.sh"
need_tools Xvfb openbox xdotool import convert python3 makensis osslsigncode openssl
# Wine takes its code page, its fonts' fallbacks and its own texts from the locale. The
# locale is made here when the machine has none (as root, with Debian's locales).
if ! locale -a 2>/dev/null | grep -qix 'ko_KR\.utf-\?8'; then
  [[ $(id -u) -eq 0 ]] && command -v localedef >/dev/null ||
    fail "no ko_KR.UTF-8 locale (as root: localedef -i ko_KR -f UTF-8 ko_KR.UTF-8, from the locales package)"
  localedef -i ko_KR -f UTF-8 ko_KR.UTF-8 || fail "could not make the ko_KR.UTF-8 locale"
fi
export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8
pictures=$work
# The prefix's user folders (Desktop, ...) stay inside $work, and Wine makes no menu
# entries of its own on this machine for the Start-menu shortcuts.
export HOME="$work/home"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
mkdir -p "$HOME"

wm_pid="" game_pid="" setup_pid=""
cleanup() {
  set +e
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  [[ -n $setup_pid ]] && kill -KILL "$setup_pid" 2>/dev/null
  stop_wine
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  stop_xvfb
  stop_watchdog
  rm -rf "$work"
}
trap cleanup EXIT
start_watchdog 420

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

# The icon in every size, in both programs and the setup (the resource compiler and
# makensis copy each picture as it is).
case_name=icon
# has_icon EXE...: every picture of the build's icon is in each program.
has_icon() {
  python3 - "$build/generated/boramsol.ico" "$@" <<'PY'
import struct, sys
ico = open(sys.argv[1], "rb").read()
pictures = []
for i in range(struct.unpack_from("<H", ico, 4)[0]):
    size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
    pictures.append((ico[6 + 16 * i] or 256, ico[offset:offset + size]))
if sorted(width for width, _ in pictures) != [16, 24, 32, 48, 256]:
    sys.exit(f"the icon has the sizes {sorted(width for width, _ in pictures)}")
for exe in sys.argv[2:]:
    data = open(exe, "rb").read()
    missing = [width for width, picture in pictures if picture not in data]
    if missing:
        sys.exit(f"{exe} lacks the icon's {missing} pixel pictures")
PY
}
has_icon "$build/boramsol.exe" "$build/boramsol-report.exe" "$setup" || fail "the icon"
echo "ok: $case_name"

# Unsigned without a certificate; with one (a test certificate made here), the two
# programs, the setup and (checked once installed) its uninstaller are signed.
case_name=signature
if osslsigncode verify -in "$setup" >/dev/null 2>&1; then fail "the setup built without a certificate is signed"; fi
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Boramsol test" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/test.key" -out "$work/test.pem" >/dev/null 2>&1 ||
  fail "openssl made no test certificate"
prefix=$(sed -n 's/^BORAMSOL_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")
signed="$work/signed/boramsol-setup-x64.exe"
python3 "$here/../../scripts/windows_package.py" --build "$build" --deps "$prefix" \
  --out "$work/signed/boramsol-windows-x64.zip" --setup "$signed" \
  --sign-cert "$work/test.pem" --sign-key "$work/test.key" >/dev/null || fail "no signed setup could be made"
signed_by_test() {
  osslsigncode verify -CAfile "$work/test.pem" -in "$1" >"$work/verify.out" 2>&1 &&
    grep -qx 'Signature verification: ok' "$work/verify.out" ||
    fail "$1 does not verify: $(tail -n 3 "$work/verify.out")"
}
signed_by_test "$signed"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$work/signed/boramsol-windows-x64.zip" "$work/signed/zip"
signed_by_test "$work/signed/zip/boramsol/boramsol.exe"
signed_by_test "$work/signed/zip/boramsol/boramsol-report.exe"
if osslsigncode verify -in "$build/boramsol.exe" >/dev/null 2>&1; then fail "signing changed the build's own program"; fi
echo "ok: $case_name"

# The box finder does find the boxes Wine draws for Hangul in a face without it.
if python3 "$here/boxes_instead_of_text.py" "$here/fixtures/wine_boxes.png" >/dev/null; then
  fail "boxes_instead_of_text.py sees no boxes in fixtures/wine_boxes.png"
fi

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
# The setup asks for Malgun Gothic by name; the face in that file is Nanum Gothic.
"$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v "Malgun Gothic" /d NanumGothic /f >/dev/null 2>&1 || fail "no font substitute"
"$WINESERVER" -w 2>/dev/null || true

user=$(whoami)
local_appdata=$(unix_path "C:\\users\\$user\\AppData\\Local")
appdata=$(unix_path "C:\\users\\$user\\AppData\\Roaming")
desktop=$(unix_path "C:\\users\\$user\\Desktop")
[[ -d $local_appdata && -d $appdata ]] || fail "no AppData folders in the prefix"
default_app="$local_appdata/Programs/boramsol"
default_app_windows="C:\\users\\$user\\AppData\\Local\\Programs\\boramsol"
app=$default_app app_windows=$default_app_windows  # where check_installed looks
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
# run_setup_status EXE [ARG...]: runs it, its exit code in $status (not waiting for
# the prefix's other programs: the game may be open).
run_setup_status() {
  status=0
  (cd "$work" && "$WINE" "$@" >"$work/setup.out" 2>&1) || status=$?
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
  link=$(python3 "$here/read_lnk.py" "$1" cp949) || fail "cannot read $1"
  target=$(value target "$link")
  workdir=$(value working_dir "$link")
  start_wine_game "$(unix_path "$workdir")" "$(unix_path "$target")"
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
           assets/fonts/BoramsolFallbackSans.ttf assets/fonts/BoramsolNamesSans.ttf licenses/libsdl2.txt; do
    [[ -f "$app/$f" ]] || fail "the install has no $f: $(ls -R "$app" 2>&1 | head -n 20)"
  done
  [[ ! -e "$app/읽어 주세요.txt" ]] || fail "the setup installed the zip's read-me"
  for link in "$start_menu" "$desktop_link"; do
    [[ -f $link ]] || fail "no shortcut $link"
    local fields
    fields=$(python3 "$here/read_lnk.py" "$link" cp949)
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
  [[ $(value InstallLocation "$values") == "$app_windows" ]] || fail "InstallLocation: $(value InstallLocation "$values")"
  local size
  size=$(value EstimatedSize "$values")
  [[ $size -gt 500 && $size -lt 100000 ]] || fail "EstimatedSize: $size KB"
}


# A setup's or uninstaller's pages, driven with the keyboard as a person would.
# find_window CAPTION_REGEX: sets wid to the visible window captioned so.
find_window() {
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && return 0
    sleep 0.1
  done
  local shown="" w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
    shown+=" '$(xdotool getwindowname "$w" 2>/dev/null || true)'"
  done
  fail "no window captioned like '$1' (shown:${shown:- none})"
}
# page NAME: waits until the window shows a picture other than the last page's and it
# has stayed the same for a moment (a page drawn whole; a text cursor may blink), keeps
# it as NAME.png and checks it for Hangul drawn as letters.
last_page=""
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
page() {
  local name=$1 same=0 before=""
  for _ in $(seq 150); do
    shot "$name"
    if [[ -n $before ]] && (( $(changed_pixels "$pictures/$name.png" "$before") <= 40 )) &&
       { [[ -z $last_page ]] || (( $(changed_pixels "$pictures/$name.png" "$last_page") > 400 )); }; then
      same=$((same + 1))
      [[ $same -ge 3 ]] && break
    else
      same=0
    fi
    cp "$pictures/$name.png" "$work/page-before.png"
    before="$work/page-before.png"
    sleep 0.2
  done
  [[ $same -ge 3 ]] || fail "the page $name never settled"
  cp "$pictures/$name.png" "$work/last-page.png"
  last_page="$work/last-page.png"
  [[ -n ${BORAMSOL_SHOTS:-} ]] && mkdir -p "$BORAMSOL_SHOTS" && cp "$pictures/$name.png" "$BORAMSOL_SHOTS/"
  python3 "$here/boxes_instead_of_text.py" "$pictures/$name.png" || fail "the page $name shows no Korean text"
}
# finish_and_close_game: "마침" on the finish page, whose ticked box starts the game;
# the game closed again and the setup ended with 0.
finish_and_close_game() {
  key Return
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^보람솔$' 2>/dev/null | head -n1 || true)
    [[ -n $wid ]] && break
    sleep 0.1
  done
  [[ -n $wid ]] || fail "the finish page's ticked box started no game"
  sleep 1
  key alt+F4
  for _ in $(seq 150); do xdotool search --onlyvisible --name '^보람솔$' >/dev/null 2>&1 || break; sleep 0.1; done
  wait_setup
  [[ $status -eq 0 ]] || fail "the setup ended with $status"
}
# wait_setup: the setup started in the background ($setup_pid) has ended; its exit code
# in $status.
wait_setup() {
  status=0
  wait "$setup_pid" || status=$?
  setup_pid=""
  "$WINESERVER" -w 2>/dev/null || true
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

# ---- 2. this version over it, page by page: the welcome page (what it does and the
# folder), the folder page, the finish page (the folder and the log's folder) whose
# ticked box starts the game; the log stays, no file of the older one is left
case_name=upgrade_pages
(cd "$work" && exec "$WINE" "$setup" >/dev/null 2>&1) &
setup_pid=$!
find_window "^보람솔 $version 설치\$"
page setup-1-welcome
key Return
page setup-2-folder
key Return
page setup-3-finish
finish_and_close_game
check_installed "$version"
[[ ! -e "$app/assets/fonts/left-from-older.txt" ]] || fail "a file of the older version is left"
expect_log "$log" stopped
play_from_shortcut "$desktop_link" 2
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 3. the older setup over this version: silently it changes nothing (exit code 3);
# with its window it says so and asks, and "아니요" (the default) changes nothing; "예"
# goes on to its pages and installs the older version in the same folder
case_name=downgrade
run_setup_status "$older" /S
[[ $status -eq 3 ]] || fail "the older setup /S over this version ended with $status, expected 3"
(cd "$work" && exec "$WINE" "$older" >/dev/null 2>&1) &
setup_pid=$!
find_window '^보람솔 0\.0\.1 설치$'
last_page=""
page setup-4-older-asks
key Return
wait_setup
[[ $status -eq 3 ]] || fail "the older setup told no ended with $status, expected 3"
check_installed "$version"
(cd "$work" && exec "$WINE" "$older" >/dev/null 2>&1) &
setup_pid=$!
find_window '^보람솔 0\.0\.1 설치$'
sleep 1
asked=$wid
key y
for _ in $(seq 100); do xdotool getwindowname "$asked" >/dev/null 2>&1 || break; sleep 0.1; done
find_window '^보람솔 0\.0\.1 설치$'
[[ $wid != "$asked" ]] || fail "the question stayed after 예"
page setup-5-older-welcome
key Return
page setup-6-older-folder
key Return
page setup-7-older-finish
finish_and_close_game
check_installed 0.0.1
run_setup "$setup" /S
check_installed "$version"
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 4. the same version once more (a repair by running the setup again); while the
# game is open the setup changes nothing and ends with exit code 2; then the signed
# setup: signed programs and a signed uninstaller
case_name=reinstall_signed
open_game "$desktop_link"
before=$(stat -c %Y "$app/boramsol.exe")
sleep 1
run_setup_status "$setup" /S
[[ $status -eq 2 ]] || fail "the setup over the open game ended with $status, expected 2"
[[ $(stat -c %Y "$app/boramsol.exe") == "$before" ]] || fail "the setup replaced the open game's program"
close_game
run_setup "$signed" /S
check_installed "$version"
for exe in boramsol.exe boramsol-report.exe uninstall.exe; do signed_by_test "$app/$exe"; done
has_icon "$app/uninstall.exe" || fail "the uninstaller's icon"
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 5. uninstalled page by page: program, shortcuts and entry go, the log stays
case_name=uninstall_pages
(cd "$work" && exec "$WINE" "$app/uninstall.exe" >/dev/null 2>&1) &
setup_pid=$!
find_window '^보람솔 제거 ?$'
last_page=""
page uninstall-1-confirm
key Return
page uninstall-2-finish
key Return
wait_setup
for _ in $(seq 100); do [[ -e "$app/boramsol.exe" ]] || break; sleep 0.1; done
[[ ! -e $app ]] || fail "left in the program's folder: $(cd "$app" && find . | head)"
[[ ! -e $start_menu && ! -e $desktop_link ]] || fail "a shortcut is left"
if entry >/dev/null; then fail "the Uninstall entry is left"; fi
expect_log "$log" stopped stopped
echo "ok: $case_name"

# ---- 6. installed again into another folder (/D=): the next row joins the kept log;
# a setup run later without /D= installs there again, not into a second copy
case_name=other_folder
app_windows='C:\게임\보람솔'
app=$(unix_path "$app_windows")
run_setup "$setup" /S "/D=$app_windows"
check_installed "$version"
[[ ! -e $default_app ]] || fail "the setup with /D= put files into $default_app"
play_from_shortcut "$start_menu" 3
run_setup "$setup" /S
check_installed "$version"
[[ ! -e $default_app ]] || fail "the setup without /D= made a second copy in $default_app"
expect_log "$log" stopped stopped stopped
echo "ok: $case_name"

# ---- 7. moved back with /D=: the copy in the other folder goes, one game remains
case_name=moved
old_app=$app
app=$default_app app_windows=$default_app_windows
run_setup "$setup" /S "/D=$app_windows"
check_installed "$version"
[[ ! -e $old_app ]] || fail "left in the earlier folder: $(cd "$old_app" && find . | head)"
expect_log "$log" stopped stopped stopped
echo "ok: $case_name"
echo "setup under Wine ($(( $(stat -c %s "$setup") / 1024 )) KiB, version $version): ok"
