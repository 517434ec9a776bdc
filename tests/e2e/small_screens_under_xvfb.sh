#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real program on small laptop screens: a virtual screen of the laptop's size, a
# window manager (openbox) that frames and places windows, and the work area that
# desktops publish (_NET_WORKAREA on the root window, less a task bar). The whole
# window with its frame must lie in the work area, every ending inside it, and a
# click just inside each ending's visible edge must answer, one in the gap above it not.
#   small_screens_under_xvfb.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/real_program_lib.sh" "$1"
need_tools Xvfb openbox xprop xwininfo xdotool import convert

wm_pid=""
stop_wm() {
  if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null || true; fi
  wm_pid=""
}
trap 'stop_wm; cleanup' EXIT

# A window manager, then the work area: openbox publishes its own when it starts,
# and the task bar's is laid over it (kept while the server runs: it never resets).
screen_with_work_area() {  # W H WORK_H
  start_xvfb "$1x$2x24"
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q CARDINAL && break
    sleep 0.05
  done
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $1, $3"
  [[ "$(xprop -root _NET_WORKAREA)" == "_NET_WORKAREA(CARDINAL) = 0, 0, $1, $3" ]] ||
    fail "the work area did not take: $(xprop -root _NET_WORKAREA)"
}

# The window's inside on the screen: "X Y W H"; its frame: "LEFT RIGHT TOP BOTTOM".
inside() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}
frame() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }

# column NAME X: the colours "r,g,b" of the screenshot's column X, one per line.
column() {
  convert "$dir/$1.png" -crop "1x100000+$2+0" +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1,\2,\3/p'
}
# white_runs NAME X: "top bottom" of each run of at least 12 white pixels in that
# column (the top bar, the question board and the four endings are white panels).
white_runs() {
  column "$1" "$2" | awk '{ if ($0 == "255,255,255") { if (s < 0) s = NR - 1 } else { if (s >= 0 && NR - 1 - s >= 12) print s, NR - 2; s = -1 } }
    BEGIN { s = -1 }'
}
# ring_rows NAME X FROM TO: how many pixels of rows FROM..TO of the column are the
# orange of the focus ring (blended a little with its neighbours when scaled).
ring_rows() {
  column "$1" "$2" | awk -F, -v a="$3" -v b="$4" 'NR - 1 >= a && NR - 1 <= b && $1 > 200 && $2 > 140 && $2 < 205 && $3 < 130 { n++ } END { print n + 0 }'
}

# message_rows NAME: how many pixels of the middle column's lowest quarter are the
# green or red of the answer's message (its plate's outline crosses that column).
message_rows() {
  column "$1" $((w / 2)) | awk -F, -v from=$((h * 3 / 4)) 'NR - 1 >= from &&
    (($2 > 130 && $2 > $1 + 20 && $3 < 110) || ($1 > 180 && $2 < 130 && $3 < 110)) { n++ } END { print n + 0 }'
}

# width height work-area-height
cases=("1366 768 728" "1280 720 680" "1024 600 560")
for entry in "${cases[@]}"; do
  read -r sw sh wh <<<"$entry"
  new_case "screen_${sw}x${sh}"
  screen_with_work_area "$sw" "$sh" "$wh"
  launch
  sleep 0.5  # the window manager may still be moving the window
  read -r x y w h <<<"$(inside)"
  read -r fl fr ft fb <<<"$(frame)"
  echo "  ${sw}x${sh}, work area ${sw}x${wh}: window ${w}x${h} at ($x, $y), frame $fl $fr $ft $fb"
  (( x - fl >= 0 && y - ft >= 0 && x + w + fr <= sw && y + h + fb <= wh )) ||
    fail "the window ${w}x${h} at ($x, $y) with its frame is not inside the work area ${sw}x${wh}"
  # The picture is scaled as a whole: the smallest layout's aspect, 1100 x 740 or wider.
  (( w * 740 >= h * 1100 - 740 )) || fail "the window ${w}x${h} is narrower than the layout's aspect"

  shot menu
  key space
  col=$((w * 9 / 100))  # left of every text in the endings, right of the ring's corners
  runs=()
  for _ in $(seq 40); do
    shot playing
    mapfile -t runs < <(white_runs playing "$col")
    [[ ${#runs[@]} -ge 6 ]] && break
    sleep 0.1
  done
  [[ ${#runs[@]} -ge 6 ]] || fail "no question with four endings in column $col: ${runs[*]}"
  endings=("${runs[@]: -4}")
  read -r _ last_bottom <<<"${endings[3]}"
  (( last_bottom < h )) || fail "the lowest ending ends at $last_bottom, the window is $h high"

  for i in 0 1 2 3; do
    read -r top bottom <<<"${endings[$i]}"
    # The ring starts on the first ending; on the first question the arrow moves it
    # to the second. A click answers the ending under it and leaves the ring where
    # the keys put it.
    ring=0
    if [[ $i -eq 0 ]]; then key Down; ring=1; fi
    # A press this soon after the question showed is taken for the screen before.
    sleep 0.5
    # The gap just above the ending is on no ending: a click there answers nothing.
    if [[ $i -eq 0 ]]; then read -r _ above <<<"${runs[-5]}"; else read -r _ above <<<"${endings[$((i - 1))]}"; fi
    xdotool mousemove --window "$wid" $((w / 2)) $(((above + top) / 2)) click 1
    sleep 0.3
    shot "miss$i"
    [[ $(message_rows "miss$i") -eq 0 ]] || fail "a click between the endings, above ending $((i + 1)), answered"
    # Just inside the ending's top edge: its answer.
    cx=$((w / 2)) cy=$((top + 2))
    xdotool mousemove --window "$wid" "$cx" "$cy" click 1
    answered=""
    for _ in $(seq 20); do
      shot "answer$i"
      if [[ $(message_rows "answer$i") -gt 0 ]]; then answered=yes; break; fi
      sleep 0.05
    done
    [[ -n "$answered" ]] || fail "the click at ($cx, $cy) on ending $((i + 1)) brought no answer's message"
    for j in 0 1 2 3; do
      read -r other_top _ <<<"${endings[$j]}"
      on=$(ring_rows "answer$i" "$col" $((other_top - 8)) $((other_top - 1)))
      if [[ $j -eq $ring ]]; then
        [[ $on -gt 0 ]] || fail "after the click on ending $((i + 1)) the ring left ending $((ring + 1))"
      else
        [[ $on -eq 0 ]] || fail "after the click on ending $((i + 1)) the ring shows at ending $((j + 1))"
      fi
    done
    # The answer's message shows for 1.2 s, then the next question comes.
    gone=""
    for _ in $(seq 50); do
      shot "next$i"
      if [[ $(message_rows "next$i") -eq 0 ]]; then gone=yes; break; fi
      sleep 0.1
    done
    [[ -n "$gone" ]] || fail "the answer's message never went away"
    sleep 0.2
  done
  key Escape
  wait_for_lines "$dir/session_logs/$LOG_NAME" 2
  row=$(tail -n 1 "$dir/session_logs/$LOG_NAME" | tr -d '\r')
  IFS=, read -r -a f <<<"$row"
  [[ "${f[1]}" == stopped && $((f[7] + f[8])) -eq 4 ]] ||
    fail "expected a stopped game with four answers, got: $row"
  end_with TERM
  [[ $status -eq 0 ]] || fail "exit status $status"
  stop_wm
  stop_xvfb
  echo "ok: ${sw}x${sh}"
done
echo "small screens under Xvfb: ok"
