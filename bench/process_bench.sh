#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Process-level measures of the desktop game, each against a goal, from one run:
# start-up and peak memory as ratios to a minimal SDL program measured side by side
# (BUILD_DIR/boramsol-minimal-sdl), idle CPU and frame pacing on the menu, the length
# of the answer message in frames, and the size of the browser download.
#   process_bench.sh BUILD_DIR
# Needs Xvfb and xdotool (scripts/bootstrap.sh --test installs them); installs nothing.
# A missed goal is a result, not a failure: the exit status is 0 whenever everything
# could be measured, 2 when something could not. Takes about two and a half minutes
# (a whole game of 100 answers is played at the game's own pace).
#
# How each measure is taken:
# - Both programs run with BORAMSOL_FRAME_TRACE, which makes them write one line per
#   presented frame with a monotonic time stamp and the state shown, the fonts loaded,
#   and their peak resident memory at exit (platform/frame_trace.h).
# - Start-up: from the moment the launching shell execs the program (bash's
#   EPOCHREALTIME, read just before exec) to the return of the first present, with
#   the trace's clock line converting between the wall clock and the monotonic one.
#   Game and minimal program alternate, BORAMSOL_BENCH_RUNS (5) runs each after one
#   unmeasured warm-up run each (so that both find their files in the page cache);
#   the medians are compared.
# - Idle CPU: user + system time of the game process (all threads) over 10 s on the
#   menu, starting 2 s after its first frame; the frames presented in the same window
#   are counted from the trace.
# - Answer message: every answer of a whole game, counted from the frame of the answer
#   (the first in state "feedback") to the frame that shows what comes next, both
#   included.
# - Memory: peak resident set (the kernel's high-water mark, getrusage) of the game
#   over a whole game played with Space presses, against that of the minimal program
#   started beside it, presenting frames at 60 a second for the same time and ended
#   the same way (SIGTERM), plus the size of the font files the game loaded.
# - Browser download: gzip -9 of each file of the site, sizes summed (what a server
#   that compresses each response would send); when build-web/site exists.
set -uo pipefail

build=${1:?usage: process_bench.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
runs=${BORAMSOL_BENCH_RUNS:-5}
quick=${BORAMSOL_BENCH_QUICK:-}  # set: start-up and idle only, no whole game (about 20 s)
site=${BORAMSOL_BENCH_SITE:-$here/../build-web/site}

cannot() { echo "process_bench: cannot measure: $*" >&2; exit 2; }

for tool in Xvfb xdotool gzip awk; do
  command -v "$tool" >/dev/null || cannot "missing $tool (scripts/bootstrap.sh --test installs it)"
done
[[ -x "$build/boramsol" ]] || cannot "no program at $build/boramsol"
[[ -x "$build/boramsol-minimal-sdl" ]] || cannot "no program at $build/boramsol-minimal-sdl"
[[ -d "$build/assets" ]] || cannot "no assets beside $build/boramsol"
(( BASH_VERSINFO[0] >= 5 )) || cannot "bash 5 is needed (EPOCHREALTIME)"
clk_tck=$(getconf CLK_TCK)

work=$(mktemp -d)
xvfb_pid=""
pids=()  # programs started and not yet ended
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'cannot "interrupted"' TERM INT HUP

# The game in a folder of its own (its session log lands there), a private HOME.
mkdir -p "$work/game" "$work/home" "$work/run"
chmod 700 "$work/run"
cp "$build/boramsol" "$work/game/boramsol"
cp -r "$build/assets" "$work/game/assets"
cp "$build/boramsol-minimal-sdl" "$work/game/boramsol-minimal-sdl"
session_log="$work/game/session_logs/kelvory_28_boramsol_sessions.csv"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
[[ -s "$work/display" ]] || cannot "Xvfb did not start"
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"

now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }

# launch NAME PROGRAM: starts it traced into $work/NAME.trace; its pid in $launched.
# The shell that execs it notes the wall clock just before (in $work/NAME.exec, µs).
launch() {
  local name=$1 program=$2
  rm -f "$work/$name.trace" "$work/$name.exec"
  (cd "$work/game" && exec env -u XDG_DATA_HOME HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
     SDL_AUDIODRIVER=dummy BORAMSOL_FRAME_TRACE="$work/$name.trace" \
     bash -c 't=$EPOCHREALTIME; printf "%s\n" "${t/[.,]/}" >"$0"; exec "$@"' "$work/$name.exec" "$program" \
     >"$work/$name.out" 2>"$work/$name.err") &
  launched=$!
  pids+=("$launched")
}

# wait_first_frame NAME PID: until the trace shows the first presented frame.
wait_first_frame() {
  for _ in $(seq 400); do
    grep -q '^frame ' "$work/$1.trace" 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || cannot "$1 ended before its first frame: $(head -c 300 "$work/$1.err")"
    sleep 0.05
  done
  cannot "$1 showed no frame within 20 s"
}

# finish PID...: SIGTERM (an SDL program's quit event), then waits for each.
finish() {
  kill -TERM "$@" 2>/dev/null || true
  for p in "$@"; do
    local waited=0
    while kill -0 "$p" 2>/dev/null && (( waited < 200 )); do sleep 0.05; waited=$((waited + 1)); done
    kill -0 "$p" 2>/dev/null && cannot "a program did not end 10 s after SIGTERM"
    wait "$p" 2>/dev/null || true
    # Gone: its number may be given to another process, which the clean-up must spare.
    local left=() q
    for q in "${pids[@]}"; do [[ $q == "$p" ]] || left+=("$q"); done
    pids=("${left[@]}")
  done
}

# startup_us NAME: exec to the end of the first present, in µs.
startup_us() {
  local clock_mono clock_real first exec_us
  read -r clock_mono clock_real < <(awk '$1 == "clock" {print $2, $3; exit}' "$work/$1.trace")
  first=$(awk '$1 == "frame" {print $2; exit}' "$work/$1.trace")
  exec_us=$(<"$work/$1.exec")
  [[ -n "$clock_mono" && -n "$first" && -n "$exec_us" ]] || cannot "no start-up time in $1's trace"
  # first frame on the wall clock = clock_real + (first - clock_mono)
  echo $(( (clock_real + first - clock_mono) / 1000 - exec_us ))
}

# startup_parts NAME: the start-up cut at the trace's clock line (the start of main)
# and at its marks, in µs: "<to main> <to each mark, from the one before>... <to the
# first frame>".
startup_parts() {
  local clock_mono clock_real exec_us
  read -r clock_mono clock_real < <(awk '$1 == "clock" {print $2, $3; exit}' "$work/$1.trace")
  exec_us=$(<"$work/$1.exec")
  awk -v to_main="$(( clock_real / 1000 - exec_us ))" -v last="$clock_mono" '
    BEGIN {line = to_main}
    $1 == "mark" {line = line " " int(($2 - last) / 1000); last = $2}
    $1 == "frame" {print line " " int(($2 - last) / 1000); exit}' "$work/$1.trace"
}

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

peak_kb() { awk '$1 == "exit" {print $3}' "$work/$1.trace"; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# ---- start-up, side by side
one_start() {  # one_start NAME PROGRAM: started, up to its first frame, ended
  launch "$1" "$2"
  local pid=$launched
  wait_first_frame "$1" "$pid"
  finish "$pid"
}
for i in $(seq 0 "$runs"); do
  # Alternating which goes first; run 0 warms the page cache and is not counted.
  if (( i % 2 )); then order=(minimal game); else order=(game minimal); fi
  for who in "${order[@]}"; do
    if [[ $who == game ]]; then one_start start_game "$work/game/boramsol"; else one_start start_minimal "$work/game/boramsol-minimal-sdl"; fi
    if (( i > 0 )); then
      startup_us "start_$who" >>"$work/$who.startup"
      startup_parts "start_$who" >>"$work/$who.parts"
    fi
  done
done
game_start=$(median <"$work/game.startup")
minimal_start=$(median <"$work/minimal.startup")
# median_parts NAME: the median of each part over the runs, in ms.
median_parts() {
  local n k out=""
  n=$(awk '{print NF; exit}' "$work/$1.parts")
  for k in $(seq "$n"); do
    out+=" $(awk -v k="$k" '{print $k}' "$work/$1.parts" | median | awk '{printf "%.1f", $1 / 1000}')"
  done
  echo "${out# }"
}
read -r g_main g_settings g_made g_first < <(median_parts game)
read -r m_main m_first < <(median_parts minimal)

# ---- idle on the menu, then a whole game, with the minimal program running beside it
launch play "$work/game/boramsol"
game_pid=$launched
launch beside "$work/game/boramsol-minimal-sdl"
minimal_pid=$launched
wait_first_frame play "$game_pid"
wait_first_frame beside "$minimal_pid"
sleep 2
t0=$(now_us); c0=$(cpu_ticks "$game_pid"); m0=$(cpu_ticks "$minimal_pid")
sleep 10
t1=$(now_us); c1=$(cpu_ticks "$game_pid"); m1=$(cpu_ticks "$minimal_pid")

if [[ -z "$quick" ]]; then
wid=""
for w in $(xdotool search --pid "$game_pid" 2>/dev/null || true); do
  if [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "보람솔" ]]; then wid=$w; break; fi
done
[[ -n "$wid" ]] || cannot "no window captioned 보람솔"
# Space until the game is over: it starts the game, chooses the ringed ending (and is
# ignored while the answer's message shows) and goes on after each level's score. The
# game's row in the session log says when it has been completed.
deadline=$(( $(now_us) + 200000000 ))
until [[ -f "$session_log" ]] && grep -q ',completed,' "$session_log"; do
  (( $(now_us) < deadline )) || cannot "the game was not completed within 200 s"
  kill -0 "$game_pid" 2>/dev/null || cannot "the game ended in the middle: $(head -c 300 "$work/play.err")"
  xdotool key --window "$wid" space 2>/dev/null || true
  sleep 0.1
done
fi
finish "$game_pid" "$minimal_pid"

# ---- reading the traces
read -r play_mono play_real < <(awk '$1 == "clock" {print $2, $3; exit}' "$work/play.trace")
w0=$(( t0 * 1000 - play_real + play_mono ))
w1=$(( t1 * 1000 - play_real + play_mono ))
read -r idle_frames idle_other < <(awk -v a="$w0" -v b="$w1" \
  '$1 == "frame" && $2 >= a && $2 < b {n++; if ($3 != "menu") o++} END {print n + 0, o + 0}' "$work/play.trace")
if [[ -z "$quick" ]]; then
# Runs of feedback frames: "<frames> <ms>" per answer, frames counted from the answer's
# frame to the next screen's, both included.
awk '$1 == "frame" {
       if ($3 == "feedback") { if (!inside) { inside = 1; start = $2; n = 0 } n++ }
       else if (inside) { inside = 0; printf "%d %.1f\n", n + 1, ($2 - start) / 1e6 }
     }' "$work/play.trace" >"$work/feedback"
answers=$(wc -l <"$work/feedback")
(( answers > 0 )) || cannot "no answer's message in the trace"
font_bytes=0
while read -r source; do
  if [[ -f "$source" ]]; then
    font_bytes=$(( font_bytes + $(stat -c %s "$source") ))
  else  # the built-in font, compiled into the program
    font_bytes=$(( font_bytes + $(stat -c %s "$build/assets/fonts/BoramsolFallbackSans.ttf") ))
  fi
done < <(awk '$1 == "font" {$1 = $2 = $3 = ""; sub(/^ +/, ""); print}' "$work/play.trace" | sort -u)
fonts=$(awk '$1 == "font" {$1 = $2 = $3 = ""; sub(/^ +/, ""); print}' "$work/play.trace" | sort -u | paste -sd' ')
game_peak=$(peak_kb play)
minimal_peak=$(peak_kb beside)
[[ -n "$game_peak" && -n "$minimal_peak" && "$game_peak" -gt 0 && "$minimal_peak" -gt 0 ]] ||
  cannot "no peak memory in the traces"
fi
play_frames=$(awk '$1 == "frame" {n++; if (!f) f = $2; l = $2} END {printf "%d %.2f", n, (n - 1) / ((l - f) / 1e9)}' "$work/play.trace")

# ---- the report
secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", (b - a) / 1e6}')
awk -v g="$game_start" -v m="$minimal_start" -v n="$runs" 'BEGIN {
  printf "start-up  game/minimal = %.2f  (goal <= 2.00)   [medians of %d: game %.1f ms, minimal %.1f ms]\n", g / m, n, g / 1000, m / 1000 }'
if [[ -n "${g_first:-}" ]]; then
  echo "start-up parts in ms (medians): game: exec to main ${g_main}, settings (SDL video, desktop size) ${g_settings}," \
       "game made (window, fonts, engine) ${g_made}, first frame drawn ${g_first};" \
       "minimal: exec to main ${m_main}, SDL + window + first frame ${m_first}"
fi
awk -v c="$((c1 - c0))" -v m="$((m1 - m0))" -v hz="$clk_tck" -v s="$secs" 'BEGIN {
  printf "idle CPU on the menu = %.1f%% of one core (goal <= 5%%)   [over %.2f s; minimal program beside it: %.1f%%]\n", 100 * c / hz / s, s, 100 * m / hz / s }'
awk -v n="$idle_frames" -v s="$secs" -v o="$idle_other" 'BEGIN {
  printf "frames in 10 s = %d (%.1f per second)%s\n", n, n / s, o ? sprintf("   [%d not on the menu]", o) : "" }'
if [[ -n "$quick" ]]; then
  echo "feedback, peak RSS: not measured (BORAMSOL_BENCH_QUICK: no whole game played)"
else
sort "$work/feedback" | awk -v total="$answers" '
  {frames[$1]++; ms[$1] += $2}
  END {
    line = ""
    for (f in frames) line = line sprintf("%s%d frames x %d", line == "" ? "" : ", ", f, frames[f])
    n = 0; for (f in frames) { n++; only = f }
    if (n == 1) printf "feedback = %d frames   [all %d answers; %.0f ms each on average]\n", only, total, ms[only] / frames[only]
    else printf "feedback = MIXED: %s   [%d answers]\n", line, total
  }'
awk -v g="$game_peak" -v m="$minimal_peak" -v f="$font_bytes" -v fonts="$fonts" 'BEGIN {
  printf "peak RSS game / (minimal + font) = %.2f  (goal <= 1.50)   [game %.1f MB, minimal %.1f MB, font %.1f MB: %s]\n",
         g / (m + f / 1024), g / 1024, m / 1024, f / 1048576, fonts }'
fi
read -r n fps <<<"$play_frames"
echo "frames over the whole run of the game = $n ($fps per second)"
if [[ -d "$site" ]]; then
  total=0
  files=0
  while IFS= read -r -d '' f; do
    total=$(( total + $(gzip -9 -c "$f" | wc -c) ))
    files=$((files + 1))
  done < <(find "$site" -type f ! -name '*.br' ! -name '*.gz' -print0)  # not the precompressed copies
  awk -v b="$total" -v n="$files" 'BEGIN {
    printf "browser download gzip = %.2f MB (goal <= 1.50 MB)   [gzip -9 of each of the %d files of the site, summed; 1 MB = 10^6 bytes]\n", b / 1e6, n }'
else
  echo "browser download: not measured (no $site; scripts/web.sh builds it)"
fi
exit 0
