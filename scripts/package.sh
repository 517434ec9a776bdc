#!/usr/bin/env bash
# Builds the Debian package of the desktop game:
#   scripts/package.sh     build-packages/boramsol_<version>_<arch>.deb
# A release build (build-packages/build/) installed into a staging root with the
# prefix /usr, its programs stripped, a control file whose dependencies come from the
# programs' shared libraries (dpkg-shlibdeps), the copyright file in Debian's
# machine-readable format and a changelog; then dpkg-deb builds the package (owned by
# root, with no need for fakeroot) and lintian checks it (an error fails the script).
# Its section is education, not games: Debian keeps games in /usr/games, and the game
# is /usr/bin/boramsol like the report program beside it.
# It installs what is missing with apt (scripts/bootstrap.sh --package).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh --package

out=build-packages
build=$out/build
# Debian's own compiler and linker flags (-O2, stack protector, fortified calls, full
# RELRO); the build type adds only -DNDEBUG.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
      -DCMAKE_INSTALL_PREFIX=/usr -DBORAMSOL_BUILD_TESTS=OFF -DBORAMSOL_WARNINGS_AS_ERRORS=ON >/dev/null
nice cmake --build "$build" --target boramsol boramsol-report
version=$(cat "$build/boramsol-version.txt")
arch=$(dpkg --print-architecture)
deb="$out/boramsol_${version}_${arch}.deb"

root=$out/root
rm -rf "$root" "$out/shlibs"
DESTDIR="$PWD/$root" cmake --install "$build" >/dev/null
for program in boramsol boramsol-report; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/$program"
done

doc="$root/usr/share/doc/boramsol"
mkdir -p "$doc"
python3 scripts/debian_copyright.py >"$doc/copyright"
{
  echo "boramsol ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- Boramsol developers <boramsol@example.org>  $(date -R -d "$(sed -n 's/^set(BORAMSOL_RELEASE_DATE \(.*\))$/\1/p' CMakeLists.txt) 12:00 UTC")"
} | gzip -9n >"$doc/changelog.gz"
# Files and folders as Debian wants them: writable by root alone, executables 755.
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/"*

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
mkdir -p "$out/shlibs/debian"
printf 'Source: boramsol\n\nPackage: boramsol\nArchitecture: any\n' >"$out/shlibs/debian/control"
depends=$(cd "$out/shlibs" && dpkg-shlibdeps -O --ignore-missing-info \
            -e"$PWD/../root/usr/bin/boramsol" -e"$PWD/../root/usr/bin/boramsol-report" |
          sed -n 's/^shlibs:Depends=//p')
[[ -n $depends ]] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: boramsol
Version: $version
Architecture: $arch
Maintainer: Boramsol developers <boramsol@example.org>
Installed-Size: $size
Depends: $depends
Recommends: fonts-nanum | fonts-noto-cjk
Section: education
Priority: optional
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

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --no-tag-display-limit "$deb" >&2 || {
  echo "package: lintian found errors in $deb" >&2; exit 1; }
echo "package: $deb ($(( $(stat -c %s "$deb") / 1024 )) KiB)"
