#!/usr/bin/env bash
# A window asked larger than the screen opens fitted to it (same shape, a note on standard error)
# and carries the application's id as its class, so that docks match it with its menu entry.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
start_game --window=16384x16384
wait_until "the game's window" 20 window_mapped
# The menu's face in the middle of the screen, where the centred window is whatever its size.
face=$(pixel "$WORK_DIR/game/data/GUI/DefaultSkin.bmp" 20 75)
middle_shows_menu() { colour_near "$(pixel "$1" 512 100)" "$face" 10; }
wait_for_picture "the menu in the window" 20 menu middle_shows_menu

window=$(xdotool search --onlyvisible --name "Vantrel" | head -n 1)
info=$(xwininfo -id "$window")
w=$(echo "$info" | sed -nE 's/.*Width: +([0-9]+).*/\1/p')
h=$(echo "$info" | sed -nE 's/.*Height: +([0-9]+).*/\1/p')
[ "$w" -le 1024 ] && [ "$h" -le 768 ] || fail "the window is ${w}x${h} on a 1024x768 screen"
# Square as asked, as large as the screen allows.
[ "$w" = 768 ] && [ "$h" = 768 ] || fail "the window is ${w}x${h}, not 768x768"
grep -q "16384x16384 window does not fit the display's usable 1024x768; it opens at 768x768" \
  "$WORK_DIR/game.err" || fail "no note on standard error: $(cat "$WORK_DIR/game.err")"

class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "io.github.vantrel.Vantrel", "io.github.vantrel.Vantrel"' ] ||
  fail "the window's class: $class"

xdotool key Escape
wait_for_exit
[ "$EXIT_CODE" = 0 ] || fail "Escape ended the game with code $EXIT_CODE"

# Full screen too, and a user's own class is kept.
SDL_VIDEO_X11_WMCLASS=mine start_game
wait_for_menu
window=$(xdotool search --onlyvisible --name "Vantrel" | head -n 1)
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "mine", "mine"' ] || fail "the user's class is not kept: $class"
xdotool key Escape
wait_for_exit
echo "ok"
