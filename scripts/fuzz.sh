#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets with clang (build-fuzz/, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for SECONDS (default 60), all at
# once, from the seed corpus in tests/fuzz/corpus/<target>/. New inputs go to
# build-fuzz/corpus/<target>/, a crash to build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS]
# Prints libFuzzer's own count of runs for each target; exit status 1 when a target
# found a crash, a sanitizer report, a leak or a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -lt 1 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
targets=(fuzz_report_csv fuzz_json_text fuzz_page_input fuzz_log_plan fuzz_player_list fuzz_sync_documents)

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBORAMSOL_FUZZ=ON -DBORAMSOL_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="build-fuzz/findings/$t/")
  [[ -f "tests/fuzz/$t.dict" ]] && options+=(-dict="tests/fuzz/$t.dict")
  "build-fuzz/tests/fuzz/$t" "${options[@]}" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$t.log" | tail -1)
  done_line=$(grep -E '^Done [0-9]+ runs' "build-fuzz/$t.log" | tail -1 || true)
  if [[ $status -eq 0 ]]; then
    echo "fuzz: $t: ${done_line:-${runs:-?} runs}, nothing found"
  else
    failed=1
    echo "fuzz: $t FOUND A FAULT after ${runs:-?} runs (status $status); the input is in build-fuzz/findings/$t/:"
    grep -E 'ERROR|runtime error|SUMMARY|^fuzz_|Test unit written' "build-fuzz/$t.log" | head -20
    echo "fuzz: replay it with build-fuzz/tests/fuzz/$t build-fuzz/findings/$t/<file>; whole log: build-fuzz/$t.log"
  fi
done
exit $failed
