#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Prepares what the Windows program needs: builds SDL2, FreeType, SDL2_ttf,
# SDL2_image and libcurl from Debian's own source packages, and GoogleTest from Debian's
# googletest sources, as static 64-bit Windows libraries (mingw-w64) into one prefix
# outside the repository. The tools come from scripts/bootstrap.sh --windows.
#
# The prefix is kept in a cache folder named after the package and compiler
# versions, and reused while it matches:
#   ${BORAMSOL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-windows}/<key>
# Its path is the only thing written to standard output (progress goes to standard
# error):   prefix=$(scripts/windows_deps.sh)
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)

log() { echo "windows_deps: $*" >&2; }
die() { log "$*"; exit 1; }

# Bump when the build recipe below changes, so that older prefixes are not reused.
recipe=3

sources=(libsdl2 freetype libsdl2-ttf libsdl2-image curl)
declare -A binary_of=(
  [libsdl2]=libsdl2-dev [freetype]=libfreetype-dev
  [libsdl2-ttf]=libsdl2-ttf-dev [libsdl2-image]=libsdl2-image-dev
  [curl]=libcurl4-openssl-dev)
declare -A short_of=(
  [libsdl2]=sdl2 [freetype]=freetype [libsdl2-ttf]=ttf [libsdl2-image]=image [curl]=curl)

# as_root, apt_update_once, source versions, fetching, the finished prefix
source "$here/deb_src.sh"

"$here/bootstrap.sh" --windows >&2

# 1. The cache key: every input of the build.
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
runtime=$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)
gtest=$(dpkg-query -W -f='${Version}' googletest)
key="mingw-${compiler}-${runtime}_gtest-${gtest}"
add_source_versions_to_key
key="${key//[:+~]/_}-r$recipe"
cache_root=${BORAMSOL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-windows}
prefix="$cache_root/$key"
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

# 2. Sources: refresh the package lists only when apt cannot find the exact versions
# (bootstrap.sh has already enabled the source entries and updated once when it had to).
require_sources

# 3. Build in a scratch folder beside the cache, install under a staging root, then
# move the finished prefix into place in one rename.
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage$prefix"
mkdir -p "$work/src" "$stage/licenses"
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS
log "building static Windows libraries into $prefix (${jobs} jobs; a few minutes)"

build() {   # name, source folder, CMake options...
  local s=$1 src=$2; shift 2
  local t0=$SECONDS
  run_logged "$s" cmake -S "$src" -B "$work/build-$s" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -ffile-prefix-map=$work/src/=" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBORAMSOL_WINDOWS_PREFIX="$stage" "$@"
  run_logged "$s" cmake --build "$work/build-$s" -j "$jobs"
  DESTDIR="$work/stage" run_logged "$s" cmake --install "$work/build-$s"
  log "  $s ${version_of[$s]:-$gtest}: $((SECONDS - t0)) s"
}

for s in "${sources[@]}"; do
  fetch "$s" "$stage/licenses"
done

# The game draws on the window surface and reads keyboard, mouse and touch only.
build libsdl2 "$work/src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
build freetype "$work/src/freetype" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf "$work/src/libsdl2-ttf" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# Pictures are PNG only, decoded by the bundled stb_image (no libpng, no zlib).
build libsdl2-image "$work/src/libsdl2-image" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF
config="$stage/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' "$config"
grep -q 'SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB' "$config" ||
  die "SDL2_image: could not drop the libpng lookup from $config"
# The desktop's sending to the family's database: HTTP and HTTPS only, over Windows'
# own TLS (Schannel, which checks certificates against the system's store), static.
build curl "$work/src/curl" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
  -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
  -DCURL_USE_GSSAPI=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DUSE_NGHTTP2=OFF \
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
  -DPICKY_COMPILER=OFF
# The test suite only; nothing of it is shipped.
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
  -Dgtest_disable_pthreads=OFF

# The compiler's runtime linked into the programs: the mingw-w64 runtime and
# winpthreads, and GCC's runtime libraries (GPL with the runtime library exception).
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"

finish_prefix "$stage" "$prefix"
