#!/usr/bin/env bash
# Without a display the game says so in one line and exits with a non-zero code: with no display
# named at all, and with DISPLAY naming an X server that is not there (and no Wayland display).
source "$(dirname "$0")/lib.sh"
stage_game

# A display number with no server: no socket and no lock file for it.
absent=200
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do
  absent=$((absent + 1))
done

check() {
  local label=$1
  shift
  local code=0
  (cd "$WORK_DIR/game" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" ./vantrel) \
    >"$WORK_DIR/out" 2>"$WORK_DIR/err" || code=$?
  [ "$code" -ne 0 ] || fail "$label: exit code 0 without a display"
  local lines
  lines=$(wc -l <"$WORK_DIR/err")
  [ "$lines" -eq 1 ] || { cat "$WORK_DIR/err" >&2; fail "$label: expected one line on standard error, got $lines"; }
  grep -qi "display" "$WORK_DIR/err" || fail "$label: the message does not mention the display: $(cat "$WORK_DIR/err")"
  echo "$label: $(cat "$WORK_DIR/err")"
}
check "DISPLAY unset" -u DISPLAY
check "DISPLAY=:$absent (no server)" DISPLAY=":$absent"
echo "ok"
