#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh builds, as apt would meet it:
# its control fields (the version the build gives, dependencies on the SDL2
# libraries), its files, lintian with no errors, appstreamcli and
# desktop-file-validate on its metainfo and menu entry; then installs it into a
# throwaway root (dpkg --root), starts the game the way the menu entry says under
# Xvfb, plays a game and checks that the row lands in the player's own
# ~/.local/share/boramsol/; removes it, installs it again over the kept log,
# purges it, and checks that nothing but the player's log is left.
#   debian_package.sh DEB
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
source "$here/real_program_lib.sh" "$deb"   # $work, Xvfb, launch, the log's checks
need_tools dpkg-deb lintian appstreamcli desktop-file-validate Xvfb xdotool import convert

case_name=fields
field() { dpkg-deb -f "$deb" "$1"; }
version=$(basename "$deb" | sed -n 's/^boramsol_\([^_]*\)_[^_]*\.deb$/\1/p')
project_version=$(sed -n 's/^project(boramsol VERSION \([0-9.]*\) .*/\1/p' "$here/../../CMakeLists.txt")
[[ $version == "$project_version" ]] || fail "the package is named for $version, the build says $project_version"
[[ $(field Package) == boramsol ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
mapfile -t depended < <(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0; do
  printf '%s\n' "${depended[@]}" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
[[ -n $(field Section) ]] || fail "no Section"

case_name=contents
mapfile -t files < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/boramsol /usr/bin/boramsol-report /usr/share/boramsol/assets/fonts/BoramsolFallbackSans.ttf \
         /usr/share/boramsol/RESEARCH_BASIS.md /usr/share/boramsol/boramsol-installed \
         /usr/share/applications/boramsol.desktop /usr/share/icons/hicolor/256x256/apps/boramsol.png \
         /usr/share/metainfo/io.github.boramsol.Boramsol.metainfo.xml \
         /usr/share/doc/boramsol/copyright /usr/share/doc/boramsol/changelog.gz; do
  printf '%s\n' "${files[@]}" | grep -qxF "$f" || fail "the package has no $f"
done
for f in "${files[@]}"; do
  case $f in /usr/*) ;; *) [[ $f == / ]] || fail "a file outside /usr: $f" ;; esac
  [[ $f != */session_logs* ]] || fail "the package carries a log folder: $f"
done
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' || fail "files not owned by root"

case_name=checks
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.github.boramsol.Boramsol.metainfo.xml" \
  >"$work/appstream.txt" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.txt")"
metainfo="$unpacked/usr/share/metainfo/io.github.boramsol.Boramsol.metainfo.xml"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
for want in '<name xml:lang="ko">보람솔</name>' '<name>Boramsol</name>' '<summary xml:lang="ko">' \
            '<content_rating type="oars-1.1"' '<caption xml:lang="ko">' '<launchable type="desktop-id">boramsol.desktop<'; do
  grep -qF "$want" "$metainfo" || fail "the metainfo lacks $want"
done
desktop-file-validate "$unpacked/usr/share/applications/boramsol.desktop" || fail "the menu entry is not valid"
head -n 1 "$unpacked/usr/share/doc/boramsol/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"

# A throwaway root with an empty dpkg database of its own.
case_name=install
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
in_root() { dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless "$@" >>"$work/dpkg.txt" 2>&1 ||
              fail "dpkg $*: $(cat "$work/dpkg.txt")"; }
in_root -i "$deb"
[[ $(dpkg --root="$root" -s boramsol | sed -n 's/^Status: //p') == "install ok installed" ]] || fail "not installed"

start_xvfb
dir="$work/player"
pictures=$dir
mkdir -p "$dir/home" "$dir/run"
chmod 700 "$dir/run"
# Started as the menu starts it: the entry's command looked up on PATH.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/boramsol.desktop")
started=$(PATH="$root/usr/bin:$PATH" command -v "${exec_line%% *}")
[[ $started == "$root/usr/bin/boramsol" ]] || fail "the menu entry starts $started"
ln -s "$started" "$dir/boramsol"
play_one() {
  launch
  start_game
  end_with TERM
  [[ $status -eq 0 ]] || fail "exit status $status"
  [[ ! -s "$dir/stderr" ]] || fail "the program wrote to stderr: $(cat "$dir/stderr")"
}
play_one
log="$dir/home/.local/share/boramsol/session_logs/$LOG_NAME"
expect_log "$log" stopped
[[ ! -e "$root/usr/share/boramsol/session_logs" ]] || fail "the game wrote into /usr/share/boramsol"

# Removed, installed again, played again: the log goes on.
case_name=reinstall
in_root -r boramsol
[[ ! -e "$root/usr/bin/boramsol" ]] || fail "dpkg -r left the program"
expect_log "$log" stopped
in_root -i "$deb"
play_one
expect_log "$log" stopped stopped

case_name=purge
in_root -P boramsol
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*' \
         -not -path './var' -not -path './var/lib' | sort)
[[ -z $left ]] || fail "left behind after removal: $left"
[[ -z $(ls "$root/var/lib/dpkg/info" | grep '^boramsol' || true) ]] || fail "dpkg still knows files of boramsol"
expect_log "$log" stopped stopped
echo "debian package ($(( $(stat -c %s "$deb") / 1024 )) KiB): fields, files, lintian, appstream, install, play, reinstall and purge: ok"
