#!/usr/bin/env bash
# Without a display the game says so in one line and exits with a non-zero code.
source "$(dirname "$0")/lib.sh"
stage_game
code=0
(cd "$WORK_DIR/game" && env -u DISPLAY -u WAYLAND_DISPLAY ./vantrel) >"$WORK_DIR/out" \
  2>"$WORK_DIR/err" || code=$?
[ "$code" -ne 0 ] || fail "exit code 0 without a display"
lines=$(wc -l <"$WORK_DIR/err")
[ "$lines" -eq 1 ] || { cat "$WORK_DIR/err" >&2; fail "expected one line on standard error, got $lines"; }
grep -qi "display" "$WORK_DIR/err" || fail "the message does not mention the display: $(cat "$WORK_DIR/err")"
echo "ok: $(cat "$WORK_DIR/err")"
