#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Plays the soak's runs (desktop and browser rules) and writes what they saw into a
# folder: every frame's state, every state handed to the page, a picture hash of every
# 128th frame and the log's rows. With a second folder, compares the two traces.
#
#   scripts/soak_trace.sh BUILD_DIR OUT_DIR [REFERENCE_DIR]
set -eu
build=$1
out=$2
mkdir -p "$out"
BORAMSOL_SOAK_TRACE="$out" "$build/boramsol_tests" --gtest_filter='Soak.*' >"$out/soak.log" 2>&1 || {
    cat "$out/soak.log"
    exit 1
}
(cd "$out" && sha256sum soak_desktop.trace soak_browser.trace)
if [ $# -ge 3 ]; then
    for name in soak_desktop.trace soak_browser.trace; do
        if [ -f "$3/$name.xz" ] && [ ! -f "$3/$name" ]; then
            xz -dc "$3/$name.xz" | cmp - "$out/$name" || { echo "$name differs"; exit 1; }
        else
            cmp "$3/$name" "$out/$name" || { echo "$name differs"; exit 1; }
        fi
    done
    echo "traces equal"
fi
