#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs, with apt, whatever the game needs to build, run and be tested and is not
# there yet. Quiet when everything is already installed; safe to run again.
#   scripts/bootstrap.sh            packages to build and play
#   scripts/bootstrap.sh --test     also the packages the test suite needs (the
#                                   Windows program's included)
#   scripts/bootstrap.sh --windows  the packages to cross-build the Windows program
#                                   and its setup, and run them under Wine
#   scripts/bootstrap.sh --package  the packages to build and check the Debian package
# With --test or --windows it also enables Debian's source packages (the Windows
# libraries are built from them), so that one package-list update covers both.
set -euo pipefail


packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  fonts-nanum            # the Korean face the desktop game finds by name
  libcurl4-openssl-dev   # the desktop's sending to the family's database (Debian's
                         # default libcurl flavour, which Debian's curl uses too)
)
windows_packages=(
  mingw-w64 dpkg-dev python3 googletest   # cross compilers, source unpacking, the zip
  wine64 openbox                          # the Windows program run under Wine in Xvfb
  xvfb xdotool imagemagick
  nsis                                    # the Windows setup (makensis)
  osslsigncode openssl                    # ... signed when a certificate is given (and tested so)
  locales                                 # its pages tested in Korean (ko_KR.UTF-8; Nanum above)
)
package_packages=(
  dpkg-dev lintian       # the Debian package: dpkg-shlibdeps, dpkg-deb and its checks
  appstream              # appstreamcli validate (the software centres' metainfo)
  desktop-file-utils     # desktop-file-validate
  imagemagick            # the menu icon at each hicolor size
  man-db                 # man -l on the manual pages (lintian reads them with it too)
)
want_sources=0
if [[ "${1:-}" == "--windows" ]]; then
  packages+=("${windows_packages[@]}")
  want_sources=1
fi
if [[ "${1:-}" == "--package" ]]; then
  packages+=("${package_packages[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
  packages+=("${windows_packages[@]}" "${package_packages[@]}")
  want_sources=1
  packages+=(libgtest-dev
    xvfb xdotool imagemagick   # the desktop program driven in a virtual screen
    openbox x11-utils          # ... framed by a window manager, with a work area (xprop)
    chromium                   # the browser build played in headless Chromium
    firefox-esr                # ... and in Firefox, over WebDriver BiDi
    webkit2gtk-driver          # ... and in WebKit: WebKitWebDriver with WebKitGTK's MiniBrowser
    python3-gi gir1.2-webkit2-4.1   # ... and in a WebKitGTK window of the tests' own
    cmark-gfm                  # the research document's page in the browser build
    desktop-file-utils         # checks the applications-menu entry
    curl openssl               # the site archive served by nginx with its recipe (nginx and
                               # libnginx-mod-http-brotli-static themselves are fetched by
                               # the test with apt-get download and never installed: an
                               # installed nginx would start serving port 80)
    clang libclang-rt-14-dev   # the libFuzzer targets (scripts/fuzz.sh)
    emscripten dpkg-dev        # the browser build and the Debian sources of its libraries
  )
  # Node.js and npm for the site build (npm ci in web/ installs the esbuild that
  # bundles the page) and the browser tests, when the machine has none of its own.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
log() { echo "bootstrap: $*" >&2; }
die() { log "$*"; exit 1; }
source "$(dirname "$0")/deb_src.sh"   # as_root, have_deb_src, enable_deb_src
sources_added=0
if [[ $want_sources -eq 1 ]] && ! have_deb_src; then
  enable_deb_src
  sources_added=1
fi
[[ ${#missing[@]} -eq 0 && $sources_added -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: these packages are missing and apt-get is not available: ${missing[*]}" >&2
  exit 1
fi
as_root "install: ${missing[*]}"

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "bootstrap: installing ${missing[*]}"
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
