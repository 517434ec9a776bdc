#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sets up, builds and serves the browser build (build tree: build-web/, site:
# build-web/site/ with the game's code under hashed names and the page files).
#   scripts/web.sh [PORT]        build, then serve it at http://localhost:PORT/
#                                (PORT: the argument, else $PORT, else 8000)
#   scripts/web.sh --build-only  build only
#   scripts/web.sh --package     build, then pack build-web/boramsol-site-<version>.tar.gz:
#                                boramsol-site-<version>/ with site/, nginx/ (the recipes),
#                                update-site.sh (installs and updates it) and a read-me
# The first run builds the WebAssembly libraries (scripts/wasm_deps.sh, a few
# minutes); later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
package=0
port=${PORT:-8000}
for arg in "$@"; do
  case $arg in
    --build-only) build_only=1 ;;
    --package) build_only=1; package=1 ;;
    -h|--help) sed -n '3,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *[!0-9]*|'') echo "web: unknown argument: $arg (see --help)" >&2; exit 2 ;;
    *) port=$arg ;;
  esac
done

prefix=$(scripts/wasm_deps.sh | tail -n 1)
[[ -n $prefix && -d $prefix ]] || { echo "web: no WebAssembly libraries" >&2; exit 1; }
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"   # emcc's JS optimiser needs acorn

# A build tree made against other libraries is configured afresh, so that no
# cached path into the old prefix survives.
fresh=()
if [[ -f build-web/CMakeCache.txt ]] &&
   ! grep -qxF "CMAKE_PREFIX_PATH:UNINITIALIZED=$prefix" build-web/CMakeCache.txt; then
  fresh=(--fresh)
fi
# A warning in the browser-only code stops the build, as in the desktop one.
emcmake cmake "${fresh[@]}" -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DBORAMSOL_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build-web
# How the folder goes onto a server so that no visitor's browser meets a new sw.js
# beside old files (it would refuse the update) or old precompressed copies.
echo "web: build-web/site/ is ready. To put it on a server, upload every other file first" \
     "(the .br and .gz copies with their files, old copies replaced or removed), then sw.js, then index.html last."

if [[ $package -eq 1 ]]; then
  # One folder named for the version, owned by root. The files keep their times: a
  # server's ETag and Last-Modified come from them.
  version=$(cat build-web/boramsol-version.txt)
  name=boramsol-site-$version
  stage=build-web/package
  rm -rf "$stage"
  mkdir -p "$stage/$name/nginx"
  cp -a build-web/site "$stage/$name/site"
  cp packaging/nginx/boramsol.conf packaging/nginx/boramsol-subpath.conf "$stage/$name/nginx/"
  cp packaging/site/README.txt "$stage/$name/README.txt"
  install -m 755 packaging/site/update-site.sh "$stage/$name/update-site.sh"
  archive=build-web/$name.tar.gz
  tar --sort=name --owner=0 --group=0 --numeric-owner -C "$stage" -cf - "$name" |
    gzip -9n >"$archive.part"
  mv "$archive.part" "$archive"
  rm -rf "$stage"
  echo "web: $archive ($(( $(stat -c %s "$archive") / 1024 )) KiB)"
fi
[[ $build_only -eq 1 ]] && exit 0
[[ -f build-web/site/index.html ]] ||
  echo "web: build-web/site/ has no index.html yet (web/page/ holds no page)" >&2
exec node tests/browser/serve.mjs build-web/site "$port"
