#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sets up, builds and runs every test: the native suite (build tree build-tests/,
# ctest, including the desktop program played under Xvfb), the same suite built
# with the address and undefined-behaviour sanitizers (build-sanitize/; any report
# fails its test), a few seconds of each fuzz target (build-fuzz/; a crash fails),
# the family database's design document on a test server (tests/sync/),
# the Windows program (build-windows/: the suite under Wine, then the program from
# its zip and from its setup under Wine in a virtual screen), the Debian package
# (build-packages/: checked, installed into a throwaway root, played, removed), then
# the browser build (build-web/) played in headless Chromium (tests/browser/), also
# from the unpacked site archive.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh --test
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBORAMSOL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-tests
(cd build-tests && ctest --output-on-failure -j "$(nproc)")

echo "== the same suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DBORAMSOL_WARNINGS_AS_ERRORS=ON -DBORAMSOL_SANITIZE=ON >/dev/null
cmake --build build-sanitize
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")

echo "== fuzz targets, a few seconds each"
scripts/fuzz.sh 5

echo "== the family database's design document against a CouchDB-speaking test server"
# (--ignore-scripts: the store's LevelDB comes built in its package; the SQLite binding
# that the server only loads when asked for SQLite would try to download or build itself)
(cd tests/sync && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null && npm test)

echo "== the Windows program, cross-built and run under Wine"
scripts/windows.sh --tests
bash tests/e2e/windows_suite_under_wine.sh build-windows
bash tests/e2e/windows_under_wine.sh build-windows/boramsol-windows-x64.zip
bash tests/e2e/windows_setup_under_wine.sh build-windows

echo "== the Debian package"
scripts/package.sh
bash tests/e2e/debian_package.sh "build-packages/boramsol_$(cat build-packages/build/boramsol-version.txt)_$(dpkg --print-architecture).deb"

echo "== browser build"
scripts/web.sh --package
bash tests/e2e/site_under_nginx.sh "build-web/boramsol-site-$(cat build-web/boramsol-version.txt).tar.gz"
cd tests/browser
npm ci --no-audit --no-fund --loglevel=error >/dev/null
BORAMSOL_SITE="$PWD/../../build-web/site" npm test
