#!/usr/bin/env bash
# The demo: Escape quits it with code 0; with --screenshots it plays a whole game by itself,
# writes the four pictures of the screen's size and ends with code 0, and in neither case does it
# touch the player's score.txt.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
printf '1=900\r\n2=\r\n' >"$WORK_DIR/game/score.txt"
before=$(md5sum <"$WORK_DIR/game/score.txt")

# At the real pace, so that the menu stays up long enough to be seen before the demo leaves it;
# the whole game below plays at the pace the test is given (VANTREL_TIME_SCALE).
scale=${VANTREL_TIME_SCALE:-}
export VANTREL_TIME_SCALE=
start_game --demo
export VANTREL_TIME_SCALE=$scale
wait_for_menu
# The scripted player starts a game on its own.
wait_for_picture "the demo to start a game" 20 placing status_text
xdotool key Escape
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Escape ended the demo with code $code"

shots="$WORK_DIR/shots"
start_game --demo --screenshots "$shots"
wait_for_exit 480 "the demo to finish its game"; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "the demo with screenshots ended with code $code"
for name in menu placement battle game-over; do
  [ -f "$shots/$name.png" ] || fail "no $name.png"
  # A real PNG file, not another format under the name.
  [ "$(head -c 8 "$shots/$name.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
    fail "$name.png is not a PNG file"
  size=$(identify -format '%wx%h' "$shots/$name.png")
  [ "$size" = "1024x768" ] || fail "$name.png is $size"
done
# The pictures are the stages: the menu's panel; the game over text in red.
menu_shown "$shots/menu.png" || fail "menu.png does not show the menu"
red=$(count_colour "$shots/game-over.png" 312 384 400 110 "255 0 0" 60)
[ "$red" -gt 300 ] || fail "game-over.png shows no \"Game Over\" text ($red red pixels)"
[ "$(md5sum <"$WORK_DIR/game/score.txt")" = "$before" ] || fail "the demo changed score.txt"
echo "ok"
