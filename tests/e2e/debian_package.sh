#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the Debian package that scripts/package.sh builds, as apt would meet it:
# its control fields (the version the build gives, dependencies on the SDL2
# libraries), its files (manual pages, icons at every size, md5sums, no empty
# folder), lintian --pedantic with nothing to say but what is overridden,
# appstreamcli and desktop-file-validate on its metainfo and menu entry, and the
# same bytes when it is packed again from the same build tree; then installs it into
# a throwaway root (dpkg --root), starts the game the way the menu entry says under
# Xvfb, plays a game and checks that the row lands in the player's own
# ~/.local/share/boramsol/; removes it (dpkg keeps its record, for a later
# `apt purge`), installs it again over the kept log, purges it, and checks that
# nothing but the player's log is left.
#   debian_package.sh DEB     (DEB from scripts/package.sh in this tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
source "$here/real_program_lib.sh" "$deb"   # $work, Xvfb, launch, the log's checks
need_tools dpkg-deb lintian appstreamcli desktop-file-validate man Xvfb xdotool import convert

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
[[ $(field Homepage) == http*://* ]] || fail "Homepage: $(field Homepage)"

case_name=contents
mapfile -t files < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/boramsol /usr/bin/boramsol-report /usr/share/boramsol/assets/fonts/BoramsolFallbackSans.ttf \
         /usr/share/boramsol/assets/fonts/BoramsolNamesSans.ttf /usr/share/boramsol/assets/fonts/LICENSE-BoramsolNamesSans.txt \
         /usr/share/boramsol/RESEARCH_BASIS.md /usr/share/boramsol/boramsol-installed \
         /usr/share/applications/boramsol.desktop \
         /usr/share/man/man1/boramsol.1.gz /usr/share/man/man1/boramsol-report.1.gz \
         /usr/share/man/ko/man1/boramsol.1.gz /usr/share/man/ko/man1/boramsol-report.1.gz \
         /usr/share/doc/boramsol/copyright /usr/share/doc/boramsol/changelog.gz; do
  printf '%s\n' "${files[@]}" | grep -qxF "$f" || fail "the package has no $f"
done
for f in "${files[@]}"; do
  case $f in /usr/*) ;; *) [[ $f == / ]] || fail "a file outside /usr: $f" ;; esac
  [[ $f != */session_logs* ]] || fail "the package carries a log folder: $f"
done
dpkg-deb -c "$deb" | awk '$2 != "root/root" {bad=1} END {exit bad}' || fail "files not owned by root"
unpacked="$work/unpacked"
dpkg-deb -R "$deb" "$unpacked"
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$unpacked/usr/share/icons/hicolor/${size}x$size/apps/boramsol.png"
  [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x$size" ]] || fail "no ${size}-pixel icon"
done
empty=$(cd "$unpacked" && find usr -type d -empty)
[[ -z $empty ]] || fail "empty folders: $empty"
(cd "$unpacked" && md5sum --quiet -c DEBIAN/md5sums) >"$work/md5.txt" 2>&1 || fail "md5sums: $(cat "$work/md5.txt")"
[[ $(wc -l <"$unpacked/DEBIAN/md5sums") -eq $(cd "$unpacked" && find usr -type f | wc -l) ]] ||
  fail "md5sums does not list every file"
# Each manual page, English and Korean, reads without a warning and names its program.
for man in man1 ko/man1; do
  for page in boramsol boramsol-report; do
    file="$unpacked/usr/share/man/$man/$page.1.gz"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" >"$work/man.txt" 2>"$work/man-err.txt" ||
      fail "man -l $man/$page: $(cat "$work/man-err.txt")"
    # (a hyphen in the name may come out as a Unicode one)
    LC_ALL=C.UTF-8 grep -q "^ *${page//-/.}  *.  *[^ ]" "$work/man.txt" ||
      fail "the manual page $man/$page has no name line: $(sed -n 1,5p "$work/man.txt")"
    [[ ! -s $work/man-err.txt ]] || fail "man -l $man/$page warns: $(cat "$work/man-err.txt")"
  done
done

# The same build tree packed again, at another moment, gives the same bytes.
case_name=reproducible
sleep 1
bash "$here/../../scripts/package.sh" --repack "$work/again" >"$work/repack.txt" 2>&1 || fail "repack: $(cat "$work/repack.txt")"
cmp "$deb" "$work/again/$(basename "$deb")" >"$work/cmp.txt" 2>&1 ||
  fail "packed twice, the package differs: $(cat "$work/cmp.txt")"
rm -rf "$work/again"

case_name=checks
# Every tag lintian knows, the pedantic ones and notes included, is either absent or
# overridden with its reason in the package.
lintian --pedantic -I --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.txt")"
mapfile -t metainfos < <(ls "$unpacked/usr/share/metainfo/")
[[ ${#metainfos[@]} -eq 1 ]] || fail "metainfo files: ${metainfos[*]}"
metainfo="$unpacked/usr/share/metainfo/${metainfos[0]}"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.txt")"
grep -qF "<id>${metainfos[0]%.metainfo.xml}</id>" "$metainfo" || fail "the metainfo's file is not named for its id"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
for want in '<name xml:lang="ko">보람솔</name>' '<name>Boramsol</name>' '<summary xml:lang="ko">' \
            '<content_rating type="oars-1.1"' '<caption xml:lang="ko">' '<launchable type="desktop-id">boramsol.desktop<' \
            '<project_license>Apache-2.0 AND OFL-1.1' '<url type="homepage">http'; do
  grep -qF "$want" "$metainfo" || fail "the metainfo lacks $want"
done
desktop-file-validate "$unpacked/usr/share/applications/boramsol.desktop" || fail "the menu entry is not valid"
head -n 1 "$unpacked/usr/share/doc/boramsol/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
for want in '^Files: \*$' '^License: Apache-2.0$' '^Upstream-Contact: .*<.*@.*>$'; do
  grep -q "$want" "$unpacked/usr/share/doc/boramsol/copyright" || fail "the copyright file lacks $want"
done
! grep -q 'LicenseRef' "$unpacked/usr/share/doc/boramsol/copyright" || fail "the copyright file still names a LicenseRef"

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
# Still known to dpkg after the removal, which `apt purge boramsol` needs to find it.
[[ $(dpkg --root="$root" -s boramsol 2>/dev/null | sed -n 's/^Status: //p') == "deinstall ok config-files" ]] ||
  fail "after dpkg -r, dpkg forgot the package (apt purge would say it cannot find it)"
in_root -P boramsol
grep -qi 'error\|warning' "$work/dpkg.txt" && fail "purge after remove: $(cat "$work/dpkg.txt")"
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
echo "debian package ($(( $(stat -c %s "$deb") / 1024 )) KiB): fields, files, manual pages, icons, md5sums, lintian --pedantic, appstream, the same bytes packed twice, install, play, remove then purge, reinstall and purge: ok"
