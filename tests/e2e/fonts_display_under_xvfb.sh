#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real program with a broken font candidate, with no fonts on the machine at all,
# and without a screen to open its window on.
#   fonts_display_under_xvfb.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/real_program_lib.sh" "$1"
need_tools Xvfb xdotool import convert compare

# An empty fontconfig configuration: fontconfig then knows no font at all.
no_fonts_conf="$work/no-fonts.conf"
echo '<?xml version="1.0"?><fontconfig></fontconfig>' >"$no_fonts_conf"

damage_font() { head -c 65536 /dev/urandom >"$dir/assets/fonts/malgun.ttf"; }
folder_font() { mkdir "$dir/assets/fonts/malgun.ttf"; }
no_fonts() { extra_env+=("FONTCONFIG_FILE=$no_fonts_conf"); }

# Pixels of a picture's rectangle W H X Y that are not the background.
ink_in() {
  convert "$dir/$1.png" -crop "$2x$3+$4+$5" +repage -fill white +opaque "rgb($BACKGROUND)" \
    -fill black -opaque "rgb($BACKGROUND)" -format '%[fx:int(w*h*mean+0.5)]' info:
}
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# letters_not_boxes NAME: the title 보람솔 on the menu is cut apart at the empty columns
# between its letters; a font without Korean draws three equal boxes instead, so
# no two of the pieces may be the same picture.
letters_not_boxes() {
  local title="$dir/title.png" h pieces i j x1 w1 x2 w2
  convert "$dir/$1.png" -crop 600x140+420+40 +repage -fuzz 5% -trim +repage "$title"
  h=$(convert "$title" -format %h info:)
  mapfile -t pieces < <(convert "$title" -fuzz 5% -fill white -opaque "rgb($BACKGROUND)" -negate \
      -colorspace gray -scale "x1!" -depth 8 txt:- | sed -n 's/^\([0-9]*\),0: *(\([0-9]*\).*/\1 \2/p' |
    awk 'BEGIN { s = -1 } { ink = $2 > 3; if (ink && s < 0) s = $1; if (!ink && s >= 0) { print s, $1 - s; s = -1 } }
         END { if (s >= 0) print s, $1 + 1 - s }')
  [[ ${#pieces[@]} -ge 3 ]] || fail "the title is not three letters apart: ${pieces[*]}"
  for ((i = 0; i < ${#pieces[@]}; i++)); do
    for ((j = i + 1; j < ${#pieces[@]}; j++)); do
      read -r x1 w1 <<<"${pieces[$i]}"
      read -r x2 w2 <<<"${pieces[$j]}"
      [[ $w1 -eq $w2 ]] || continue
      convert "$title" -crop "${w1}x$h+$x1+0" +repage "$dir/piece_a.png"
      convert "$title" -crop "${w2}x$h+$x2+0" +repage "$dir/piece_b.png"
      [[ "$(compare -metric AE -fuzz 10% "$dir/piece_a.png" "$dir/piece_b.png" null: 2>&1 || true)" -gt 50 ]] ||
        fail "letters $((i + 1)) and $((j + 1)) of the title are the same picture: boxes, not Korean letters"
    done
  done
}

start_xvfb

# ---------------------------------------------------------------- fonts
# name | set-up steps | the menu it must look like ("" for none in particular)
# A candidate that does not load is passed over as if it were missing, so the picture
# is the plain program's, pixel for pixel; without system fonts the built-in font draws.
font_cases=(
  "plain||"
  "damaged_candidate|damage_font|plain"
  "folder_candidate|folder_font|plain"
  "no_system_fonts|no_fonts|"
  "damaged_candidate_no_system_fonts|damage_font no_fonts|no_system_fonts"
)
for entry in "${font_cases[@]}"; do
  IFS='|' read -r name steps same_as <<<"$entry"
  new_case "$name"
  extra_env=()
  for step in $steps; do "$step"; done
  launch "${extra_env[@]}"
  sleep 0.3  # the first frames may still have been on their way
  shot menu
  [[ "$(pixel menu 5 5)" == "$BACKGROUND" ]] || fail "menu background is $(pixel menu 5 5)"
  # The title 보람솔 is drawn in the top middle.
  title_ink=$(ink_in menu 400 140 520 60)
  [[ $title_ink -gt 300 ]] || fail "almost nothing drawn where the title is ($title_ink pixels)"
  letters_not_boxes menu  # the built-in font has the Korean letters too
  if [[ -n "$same_as" ]]; then
    diff=$(differing_pixels "$dir/menu.png" "$work/$same_as/menu.png")
    [[ "$diff" == 0 ]] || fail "the menu differs from $same_as's in $diff pixels"
  fi
  start_game  # the question screen draws with this font as well
  end_with TERM
  [[ $status -eq 0 ]] || fail "exit status $status"
  expect_stderr
  expect_log "$dir/session_logs/$LOG_NAME" stopped
  echo "ok: $name"
done
# Where a Korean system font is installed, taking fontconfig's fonts away must show.
if fc-list :lang=ko 2>/dev/null | grep -q .; then
  dir="$work/no_system_fonts"
  diff=$(differing_pixels "$work/plain/menu.png" "$dir/menu.png")
  [[ "$diff" != 0 ]] || fail "the menu without system fonts is the plain one: the empty configuration did not take"
fi

# ---------------------------------------------------------------- no screen
# The program cannot open its window: one line naming the failure, status 1, no
# signal, no row anywhere.
no_video_driver() { extra_env+=("SDL_VIDEODRIVER=nosuch"); }
no_display() { extra_env+=(env -u DISPLAY -u WAYLAND_DISPLAY); }
screen_cases=(no_video_driver)
# A machine with a graphics device would show the game on its console instead.
[[ -e /dev/dri ]] || screen_cases+=(no_display)
for name in "${screen_cases[@]}"; do
  new_case "$name"
  extra_env=()
  "$name"
  status=0
  (run_env "${extra_env[@]}" timeout -s KILL 10 "$dir/boramsol" >"$dir/stdout" 2>"$dir/stderr") || status=$?
  [[ $status -eq 1 ]] || fail "exit status $status (137: it ran on without a screen until killed)"
  [[ $(wc -l <"$dir/stderr") -eq 1 ]] || fail "expected one line on standard error"
  grep -q '^boramsol: ' "$dir/stderr" || fail "the line does not begin with 'boramsol: '"
  [[ -z "$(find "$dir" -name '*.csv')" ]] || fail "a session log appeared"
  echo "ok: $name ($(cat "$dir/stderr"))"
done

echo "fonts and display under Xvfb: ok"
