#!/usr/bin/env bash
# The main menu with the real game: the high-score list from a fixture score.txt, hiding it by
# its corner, "Start New Game" showing the placement screen, and "Exit" ending with code 0.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
printf '10=x\r\n1=4242\r\n3=77\r\n' >"$WORK_DIR/game/score.txt"
start_game
wait_for_menu

# Label text: black, from 8 pixels in; a line every 35 pixels (32-pixel font plus 3).
line_top() { echo $((8 + 35 * $1)); }
dark_in() { count_colour "$1" "$2" "$3" "$4" "$5" "0 0 0" 40; }

[ "$(dark_in "$SHOT" 0 0 300 400)" -eq 0 ] || fail "the score board shows text before Scores"

click 459 409  # Scores
list_shown() { [ "$(dark_in "$1" 70 "$(line_top 1)" 150 32)" -gt 50 ]; }
wait_for_picture "the high-score list" 10 scores list_shown
shot=$SHOT
[ "$(dark_in "$shot" 8 "$(line_top 0)" 200 32)" -gt 50 ] || fail "no heading"
# Rank 1 has a value after its label, rank 2 none, rank 3 one.
[ "$(dark_in "$shot" 70 "$(line_top 2)" 150 32)" -eq 0 ] || fail "rank 2 shows a value"
[ "$(dark_in "$shot" 70 "$(line_top 3)" 150 32)" -gt 20 ] || fail "rank 3 shows no value"
[ "$(dark_in "$shot" 8 "$(line_top 10)" 50 32)" -gt 20 ] || fail "no tenth rank"

# A click on the text outside the label's 50 x 50 pixels does not hide it; one inside does. The
# clicks arrive in order, so once the second has hidden the list the first has been handled too.
# Nothing on screen marks that the outside click was handled, so the list must stay through
# three screenshots in a row (each longer than a frame).
click 120 60
for i in 1 2 3; do
  take_shot "still-$i"
  list_shown "$SHOT" || fail "the list hid on a click outside its corner"
done
click 20 20
list_hidden() { [ "$(dark_in "$1" 0 0 300 400)" -eq 0 ]; }
wait_for_picture "the list to hide" 10 hidden list_hidden

# Start New Game: the placement screen with the status text and the bottom panel.
click 459 334
skin="$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
wait_for_picture "the placement screen's status text" 15 placing status_text
shot=$SHOT
face=$(pixel "$skin" 20 75)
colour_near "$(pixel "$shot" 500 720)" "$face" 10 || fail "no bottom panel: $(pixel "$shot" 500 720)"
colour_near "$(pixel "$shot" 500 660)" "$face" 10 && fail "the bottom panel starts above y = 663"
stats=$(count_colour "$shot" 0 0 200 130 "112 219 147" 40)
[ "$stats" -gt 100 ] || fail "no status text ($stats pixels)"
red=$(count_colour "$shot" 312 10 300 40 "255 0 0" 40)
[ "$red" -gt 100 ] || fail "no message text ($red pixels)"

# The file is only read by the menu: it is left as it was.
[ "$(cat "$WORK_DIR/game/score.txt")" = "$(printf '10=x\r\n1=4242\r\n3=77\r\n')" ] ||
  fail "score.txt changed"

# A second run: Exit ends the program with code 0.
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true
start_game
wait_for_menu
click 459 484
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Exit ended with code $code"
echo "ok"
