#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Prepares what the browser build needs: installs Emscripten and the packaging tools
# with apt, then builds SDL2, FreeType, SDL2_ttf and SDL2_image from Debian's own
# source packages as static WebAssembly libraries into one prefix outside the
# repository. Emscripten's ports would download their sources at build time, which
# these machines cannot do.
#
# The prefix is kept in a cache folder named after the package versions and the
# Emscripten version, and reused while it matches:
#   ${BORAMSOL_WASM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-wasm}/<key>
# Its path is the only thing written to standard output (progress goes to standard
# error), so callers can write:
#   prefix=$(scripts/wasm_deps.sh)
# Quiet when the prefix is already there. Run as root or as a user with sudo.
set -euo pipefail
shopt -s inherit_errexit

log() { echo "wasm_deps: $*" >&2; }
die() { log "$*"; exit 1; }

# Bump when the build recipe below changes, so that older prefixes are not reused.
recipe=5

# Source package, a binary package built from it (to read its version from the
# ordinary package lists), and the name used in the cache key.
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image)
declare -A binary_of=(
  [libsdl2]=libsdl2-dev [freetype]=libfreetype-dev
  [libsdl2-ttf]=libsdl2-ttf-dev [libsdl2-image]=libsdl2-image-dev)
declare -A short_of=(
  [libsdl2]=sdl2 [freetype]=freetype [libsdl2-ttf]=ttf [libsdl2-image]=image)

tools=(emscripten dpkg-dev cmake ninja-build cmark-gfm)   # cmark-gfm: the research page

# as_root, apt_update_once, source versions, fetching, the finished prefix
source "$(dirname "${BASH_SOURCE[0]}")/deb_src.sh"

# 1. Tools.
command -v apt-get >/dev/null 2>&1 || die "apt-get is not available"
missing=()
for p in "${tools[@]}"; do is_installed "$p" || missing+=("$p"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  as_root "install ${missing[*]}"
  have_deb_src || enable_deb_src   # so that the one update below covers both
  apt_update_once
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}" >/dev/null
fi

# 2. The cache key: every input of the build.
key="emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
add_source_versions_to_key
key="${key//:/_}-r$recipe"
cache_root=${BORAMSOL_WASM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/boramsol-wasm}
prefix="$cache_root/$key"
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

# 3. Sources.
require_sources

# 4. Build in a scratch folder beside the cache. The libraries are configured for
# their final prefix and installed under a staging root (DESTDIR), so the paths
# written into their pkg-config and CMake files are already right; the finished
# prefix is then moved into place in one rename, so an interrupted run leaves
# nothing that looks complete.
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage$prefix"
mkdir -p "$work/src" "$stage"
jobs=$(nproc 2>/dev/null || echo 2)
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"   # emcc's JS optimiser needs acorn
started=$SECONDS
log "building static WebAssembly libraries into $prefix (${jobs} jobs; about 3 minutes)"

build() {   # source package, CMake options...
  local s=$1; shift
  local t0=$SECONDS
  run_logged "$s" emcmake cmake -S "$work/src/$s" -B "$work/build-$s" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-Oz -flto -DNDEBUG -ffile-prefix-map=$work/src/=" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" "$@"
  run_logged "$s" cmake --build "$work/build-$s" -j "$jobs"
  DESTDIR="$work/stage" run_logged "$s" cmake --install "$work/build-$s"
  log "  $s ${version_of[$s]}: $((SECONDS - t0)) s"
}

# The libraries are optimised for size, as bitcode that the game's link optimises
# together with its own code (-flto), since their code is most of the download.
# The game draws on the window surface and reads keyboard, mouse and touch only:
# no OpenGL (WebGL), renderer, sound, joystick, haptic, sensor or power support.
build_sdl2() {
  build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_AUDIO=OFF
}
# The browser's only font is the game's own TrueType font (assets/fonts/), which
# has outlines and no hinting instructions, bitmaps, colour layers, variations or
# compressed tables. FreeType registers the TrueType driver with its tables
# (sfnt), the anti-aliased rasteriser that SDL_ttf's blended text uses and the
# auto-hinter (with its Hangul script) that such a font is drawn with, and none of
# the other formats' drivers, which the link then leaves out; the options for
# what the font does not have are off.
build_freetype() {
  local config="$work/src/freetype/include/freetype/config"
  cat >"$config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  local option
  for option in FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_POSTSCRIPT_NAMES \
      FT_CONFIG_OPTION_ADOBE_GLYPH_LIST FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK \
      FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG TT_CONFIG_OPTION_EMBEDDED_BITMAPS \
      TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_BYTECODE_INTERPRETER \
      TT_CONFIG_OPTION_SUBPIXEL_HINTING TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF \
      AF_CONFIG_OPTION_INDIC; do
    grep -q "^#define $option\b" "$config/ftoption.h" || die "freetype: no option $option in ftoption.h"
    sed -i "s|^#define $option\b.*|/* #undef $option */|" "$config/ftoption.h"
  done
  build freetype -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_ttf() {
  build libsdl2-ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}
# Pictures are PNG only, decoded by the bundled stb_image.
build_image() {
  build libsdl2-image -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF
  # SDL2_image 2.6's package file asks for libpng whenever PNG is on, even when
  # stb_image decodes it and nothing links libpng.
  local config="$stage/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' "$config"
  grep -q 'SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB' "$config" ||
    die "SDL2_image: could not drop the libpng lookup from $config"
}

for s in "${sources[@]}"; do fetch "$s"; done
# Nearly all of the time goes into SDL2's configure checks, which CMake runs one
# at a time (each one a full Emscripten compile and link).
build_sdl2
build_freetype
build_ttf
build_image

finish_prefix "$stage" "$prefix"
