#!/usr/bin/env bash
# Installs, with apt, whatever the game needs to build, run and be tested and is not
# there yet. Quiet when everything is already installed; safe to run again.
#   scripts/bootstrap.sh            packages to build and play
#   scripts/bootstrap.sh --test     also the packages the test suite needs
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  fonts-nanum            # the Korean face the desktop game finds by name
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev
    xvfb xdotool imagemagick   # the desktop program driven in a virtual screen
    openbox x11-utils          # ... framed by a window manager, with a work area (xprop)
    chromium                   # the browser build played in headless Chromium
    cmark-gfm                  # the research document's page in the browser build
    desktop-file-utils         # checks the applications-menu entry
    clang libclang-rt-14-dev   # the libFuzzer targets (scripts/fuzz.sh)
  )
  # Node.js and npm for the browser tests, when the machine has none of its own.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: these packages are missing and apt-get is not available: ${missing[*]}" >&2
  exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "bootstrap: run as root (or install sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
