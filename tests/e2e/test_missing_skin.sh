#!/usr/bin/env bash
# Without the skin picture the game reports it once and stays playable in plain colours.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
rm "$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
start_game

# The report goes to standard error and into a message box, which must be dismissed.
reported() { grep -q "Could not open file: data/GUI" "$WORK_DIR/game.err"; }
wait_until "the report of the missing skin on standard error" 20 reported
wait_until "the message box" 20 box_shown
close_message_box
wait_until "the game's window" 20 window_mapped

# Playable: the menu answers and the game shows.
click_until "the placement screen's status text after the report" 20 459 334 status_text
reports=$(grep -c "Could not open file" "$WORK_DIR/game.err")
[ "$reports" -eq 1 ] || fail "reported $reports times"
echo "ok"
