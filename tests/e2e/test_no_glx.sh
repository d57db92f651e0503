#!/usr/bin/env bash
# On an X display without OpenGL (Xvfb without its GLX extension) the start-up failure shows a
# modal error box and a line on standard error, and the program ends with a non-zero code once
# the box is closed.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768 -extension GLX
stage_game
start_game
wait_until "the error box" 20 box_shown
box=$(message_box)
xwininfo -id "$box" | grep -q '"Vantrel"' || fail "the box is not titled Vantrel: $(xwininfo -id "$box" | head -2)"
grep -q "^Vantrel: .*GLX" "$WORK_DIR/game.err" ||
  fail "no line on standard error naming the failure: $(cat "$WORK_DIR/game.err")"
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended without waiting for the box"
close_message_box
wait_for_exit; code=$EXIT_CODE
[ "$code" -ne 0 ] || fail "exit code 0 after a start-up failure"
lines=$(wc -l <"$WORK_DIR/game.err")
[ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines"
echo "ok: exit code $code, $(cat "$WORK_DIR/game.err")"
