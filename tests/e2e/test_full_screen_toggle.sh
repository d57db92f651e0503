#!/usr/bin/env bash
# F11 takes a game started in a window to full screen and back to a window of the size it was
# started with; a game started full screen goes to a 1024x768 window and back.
source "$(dirname "$0")/lib.sh"
start_xvfb 1280 1024
stage_game

window_size() {
  xdotool search --onlyvisible --name "Vantrel" getwindowgeometry 2>/dev/null |
    sed -nE 's/.*Geometry: ([0-9]+x[0-9]+).*/\1/p' | head -n 1
}
size_is() { [ "$(window_size)" = "$1" ]; }
# wait_for_size SIZE DESCRIPTION: names the size the window has when it never gets SIZE.
wait_for_size() {
  local deadline=$((SECONDS + 15))
  until size_is "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$2: the window is $(window_size), not $1"
    sleep 0.1
  done
}
# Without a window manager the keyboard goes to the window under the pointer.
press_f11() {
  xdotool mousemove $((SCREEN_W / 2)) $((SCREEN_H / 2))
  xdotool key F11
}

start_game --window 800x600
wait_until "the game's window" 20 window_mapped
wait_for_size 800x600 "started with --window 800x600"
press_f11
wait_for_size 1280x1024 "first F11"
press_f11
wait_for_size 800x600 "second F11"
press_f11
wait_for_size 1280x1024 "third F11"
xdotool key Escape
wait_for_exit; [ "$EXIT_CODE" -eq 0 ] || fail "Escape ended the game with code $EXIT_CODE"

start_game
wait_for_menu
wait_for_size 1280x1024 "started full screen"
press_f11
wait_for_size 1024x768 "F11 from full screen"
press_f11
wait_for_size 1280x1024 "F11 back to full screen"
xdotool key Escape
wait_for_exit; [ "$EXIT_CODE" -eq 0 ] || fail "Escape ended the game with code $EXIT_CODE"
echo "ok"
