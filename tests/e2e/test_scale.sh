#!/usr/bin/env bash
# The scale of the controls on a dense X screen: with the X resource Xft.dpi at 192 the game draws
# its menu twice as large (the buttons 300 x 100 from (540, 540) on a 1920 x 1080 screen) and a
# click on the part of "Scores" that only the larger button covers opens the list in its larger
# font; --scale 1 brings back the ordinary menu on the same screen.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920 1080
stage_game
printf '1=4242\r\n' >"$WORK_DIR/game/score.txt"
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
skin="$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
button_face=$(pixel "$skin" 48 40)
panel_face=$(pixel "$skin" 20 75)

# Scores stands at (540, 540) at either scale: 150 x 50 at scale 1, 300 x 100 at scale 2.
start_game
wait_for_menu
colour_near "$(pixel "$SHOT" 790 620)" "$button_face" 10 ||
  fail "no doubled Scores button at (790, 620): $(pixel "$SHOT" 790 620)"
click 790 620
# The list's lines in the 64-pixel bold font: the heading from (16, 16), a line every 67 pixels.
dark_in() { count_colour "$1" "$2" "$3" "$4" "$5" "0 0 0" 40; }
list_shown() { [ "$(dark_in "$1" 140 $((16 + 67)) 300 64)" -gt 200 ]; }
wait_for_picture "the high-score list at twice the size" 10 scores list_shown
[ "$(dark_in "$SHOT" 16 $((16 + 67 * 10)) 100 64)" -gt 50 ] || fail "no tenth rank at scale 2"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true

start_game --scale 1
wait_for_menu
colour_near "$(pixel "$SHOT" 790 620)" "$panel_face" 10 ||
  fail "--scale 1 still draws the larger button: $(pixel "$SHOT" 790 620)"
colour_near "$(pixel "$SHOT" 640 570)" "$button_face" 10 ||
  fail "no ordinary Scores button at (640, 570): $(pixel "$SHOT" 640 570)"
echo "ok"
