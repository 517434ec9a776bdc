#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package of the desktop game:
#   scripts/package.sh                build-packages/boramsol_<version>_<arch>.deb
#   scripts/package.sh --repack DIR   the same package again from the build tree that
#                                     the first form left, into DIR (no lintian): the
#                                     package test compares the two byte for byte
# A release build (build-packages/build/, Debian's hardening flags with bindnow)
# installed into a staging root with the prefix /usr, its programs stripped, manual
# pages (English and Korean), the menu icon at every hicolor size, a control file whose dependencies come
# from the programs' shared libraries (dpkg-shlibdeps), md5sums, the copyright file in
# Debian's machine-readable format and a changelog; then dpkg-deb builds the package
# (owned by root, with no need for fakeroot) and lintian checks it (an error fails the
# script; warnings and notes are shown). The same commit gives the same bytes: every
# time in the package is SOURCE_DATE_EPOCH, the last commit's (the release date
# outside git), and every file list is sorted.
# Its section is education, not games: Debian keeps games in /usr/games, and the game
# is /usr/bin/boramsol like the report program beside it.
# It installs what is missing with apt (scripts/bootstrap.sh --package).
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-packages
build=$out/build
repack=""
case ${1:-} in
  --repack) [[ $# -eq 2 ]] || { echo "package: --repack needs a folder" >&2; exit 2; }; repack=$2 ;;
  "") ;;
  *) echo "package: unknown argument: $1" >&2; exit 2 ;;
esac
release_date=$(sed -n 's/^set(BORAMSOL_RELEASE_DATE \(.*\))$/\1/p' CMakeLists.txt)
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -u -d "$release_date 12:00" +%s)
fi
export SOURCE_DATE_EPOCH

if [[ -z $repack ]]; then
  scripts/bootstrap.sh --package
  # Debian's own compiler and linker flags (-O2, stack protector, fortified calls, full
  # RELRO) with every symbol bound at start-up (bindnow); the build type adds only -DNDEBUG.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  # Given as cache values (not CXXFLAGS and LDFLAGS), so that a build tree made before
  # takes them too.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        -DCMAKE_INSTALL_PREFIX=/usr -DBORAMSOL_BUILD_TESTS=OFF -DBORAMSOL_WARNINGS_AS_ERRORS=ON >/dev/null
  nice cmake --build "$build" --target boramsol boramsol-report
else
  [[ -x $build/boramsol && -x $build/boramsol-report ]] ||
    { echo "package: no build in $build to repack: run scripts/package.sh first" >&2; exit 1; }
  out=$repack
  mkdir -p "$out"
fi
version=$(cat "$build/boramsol-version.txt")
maintainer=$(cat "$build/boramsol-maintainer.txt")
homepage=$(cat "$build/boramsol-homepage.txt")
arch=$(dpkg --print-architecture)
deb="$out/boramsol_${version}_${arch}.deb"

root=$(realpath -m "$out/root")
rm -rf "$root" "$out/shlibs"
DESTDIR="$root" cmake --install "$build" >/dev/null
for program in boramsol boramsol-report; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/$program"
done

# The manual pages in English and Korean, dated with the release.
for lang in "" ko; do
  man="$root/usr/share/man/${lang:+$lang/}man1"
  mkdir -p "$man"
  for page in boramsol boramsol-report; do
    sed -e "s/@DATE@/$release_date/" -e "s/@VERSION@/$version/" "packaging/man/${lang:+$lang/}$page.1" |
      gzip -9n >"$man/$page.1.gz"
  done
done
# The menu's icon at the sizes desktops ask for, from the 256-pixel one (and the
# site's 512-pixel one, the same drawing), with no dates in the files.
icons="$root/usr/share/icons/hicolor"
for size in 16 22 24 32 48 64 128; do
  mkdir -p "$icons/${size}x$size/apps"
  sharpen=()
  [[ $size -lt 32 ]] && sharpen=(-unsharp 0x0.6+1.0+0)   # the syllable's strokes apart at 16-24 px
  convert packaging/boramsol.png -filter Lanczos -resize "${size}x$size" "${sharpen[@]}" -depth 8 -strip \
          -define png:exclude-chunks=date,time "png32:$icons/${size}x$size/apps/boramsol.png"
done
mkdir -p "$icons/512x512/apps"
cp web/page/icons/boramsol-512.png "$icons/512x512/apps/boramsol.png"
# What lintian is told to accept, each with its reason.
mkdir -p "$root/usr/share/lintian/overrides"
cp packaging/debian/lintian-overrides "$root/usr/share/lintian/overrides/boramsol"

doc="$root/usr/share/doc/boramsol"
mkdir -p "$doc"
python3 scripts/debian_copyright.py --contact "$maintainer" --source "$homepage" >"$doc/copyright"
{
  echo "boramsol ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(date -R -u -d "$release_date 12:00 UTC")"
} | gzip -9n >"$doc/changelog.gz"
# Folders left empty (assets/icons/ holds only the source tree's placeholder) go.
find "$root" -mindepth 1 -type d -empty -delete
# Files and folders as Debian wants them: writable by root alone, executables 755.
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/"*

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
mkdir -p "$out/shlibs/debian"
printf 'Source: boramsol\n\nPackage: boramsol\nArchitecture: any\n' >"$out/shlibs/debian/control"
depends=$(cd "$out/shlibs" && dpkg-shlibdeps -O --ignore-missing-info \
            -e"$root/usr/bin/boramsol" -e"$root/usr/bin/boramsol-report" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[[ -n $depends ]] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
rm -rf "$out/shlibs"

size=$(du -sk --apparent-size --block-size=1024 "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
install -m 755 packaging/debian/postrm "$root/DEBIAN/postrm"
cat >"$root/DEBIAN/control" <<CONTROL
Package: boramsol
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Recommends: fonts-nanum | fonts-noto-cjk
Section: education
Priority: optional
Homepage: $homepage
Description: Korean proverb quiz for older adults, in large type
 The first half of a well-known Korean proverb is shown and the player picks
 its ending from four. Twenty levels of five questions, large type and a warm,
 low-contrast palette; it plays with the mouse, a touch screen or the keyboard.
 .
 Every game appends one row to a practice log in the player's own data folder
 (~/.local/share/boramsol/session_logs/), and boramsol-report turns the log
 into a page for caregivers. It is a practice game; it does not diagnose or
 treat any illness.
CONTROL
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
# Every time in the package is the commit's: the files' (dpkg-deb keeps them in its
# tar members) and the archive's own (dpkg-deb takes SOURCE_DATE_EPOCH).
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
if [[ -z $repack ]]; then
  lintian --pedantic -I --fail-on error --tag-display-limit 0 "$deb" >&2 || {
    echo "package: lintian found errors in $deb" >&2; exit 1; }
fi
echo "package: $deb ($(( $(stat -c %s "$deb") / 1024 )) KiB)"
