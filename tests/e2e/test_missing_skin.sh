#!/usr/bin/env bash
# Without the skin picture the game reports it once and stays playable in plain colours.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
rm "$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
start_game

# The report goes to standard error and into a message box, which must be dismissed.
for i in $(seq 1 100); do
  grep -q "Could not open file: data/GUI" "$WORK_DIR/game.err" && break
  sleep 0.1
done
grep -q "Could not open file: data/GUI" "$WORK_DIR/game.err" || fail "no report of the missing skin"
# The box is the one mapped top-level window smaller than the screen.
box=""
for i in $(seq 1 100); do
  box=$(xwininfo -root -children | awk '/^ +0x/ && $0 !~ /1024x768/ && /[0-9]+x[0-9]+\+/ {print $1}' |
    while read -r id; do
      xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
    done | head -n 1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box"
geom=$(xwininfo -id "$box")
bx=$(echo "$geom" | sed -nE 's/.*Absolute upper-left X: +([0-9]+).*/\1/p')
by=$(echo "$geom" | sed -nE 's/.*Absolute upper-left Y: +([0-9]+).*/\1/p')
bw=$(echo "$geom" | sed -nE 's/.*Width: +([0-9]+).*/\1/p')
bh=$(echo "$geom" | sed -nE 's/.*Height: +([0-9]+).*/\1/p')
# Its only button, "OK", sits centred near the bottom.
xdotool mousemove $((bx + bw / 2)) $((by + bh - 28)) click 1
sleep 1
wait_for_window

# Playable: the menu answers and the game shows.
click 459 334
sleep 1.5
shot=$(screenshot playing)
stats=$(count_colour "$shot" 0 0 200 130 "112 219 147" 40)
[ "$stats" -gt 100 ] || fail "the game did not start after the report"
reports=$(grep -c "Could not open file" "$WORK_DIR/game.err")
[ "$reports" -eq 1 ] || fail "reported $reports times"
echo "ok"
