#!/usr/bin/env bash
# The demo asked for its pictures in a folder that cannot be made (a file of the player's stands
# in the way): the player is told in a box and on standard error, naming the folder, the demo
# ends with a non-zero code once the box is closed, and the file in the way is untouched.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
stage_game
blocker="$WORK_DIR/notes"
printf 'my notes\n' >"$blocker"
start_game --demo --screenshots "$blocker/shots"
wait_until "the error box" 30 box_shown
expected="Vantrel: Cannot save the demo's pictures in $blocker/shots: Not a directory."
grep -qxF "$expected" "$WORK_DIR/game.err" ||
  fail "standard error does not say: $expected"
close_message_box
wait_for_exit; code=$EXIT_CODE
[ "$code" -ne 0 ] || fail "exit code 0 when no picture could be saved"
[ "$(cat "$blocker")" = "my notes" ] || fail "the file in the way was changed"
echo "ok: exit code $code, $(cat "$WORK_DIR/game.err")"
