#!/usr/bin/env bash
# The real game under Xvfb at 1024x768: its window covers the screen and it opens on the menu.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
start_game
wait_for_menu

geometry=$(xdotool search --onlyvisible --name "Vantrel" getwindowgeometry)
echo "$geometry" | grep -q "Position: 0,0" || fail "window not at the top-left corner: $geometry"
echo "$geometry" | grep -q "Geometry: 1024x768" || fail "window does not cover the screen: $geometry"

shot=$SHOT
skin="$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
# The menu panel covers the whole screen: its face colour (the skin's panel centre) far from the
# buttons, and its border elements in the corners.
face=$(pixel "$skin" 20 75)
for p in "700 100" "900 600" "100 700" "600 40"; do
  colour_near "$(pixel "$shot" $p)" "$face" 10 || fail "no menu panel at ($p): $(pixel "$shot" $p), face $face"
done
colour_near "$(pixel "$shot" 1 1)" "$(pixel "$skin" 9 63)" 10 || fail "panel corner missing"
colour_near "$(pixel "$shot" 1022 766)" "$(pixel "$skin" 41 95)" 10 || fail "panel corner missing"

# The three buttons at left 384, tops 309, 384 and 459, 150 x 50: their skin's top-left corner
# element and black caption pixels inside each.
button_corner=$(pixel "$skin" 41 31)
for top in 309 384 459; do
  colour_near "$(pixel "$shot" 384 "$top")" "$button_corner" 10 ||
    fail "no button at (384, $top): $(pixel "$shot" 384 "$top")"
  dark=$(count_colour "$shot" 390 $((top + 10)) 138 30 "0 0 0" 60)
  [ "$dark" -gt 20 ] || fail "no caption in the button at top $top"
done
echo "ok"
