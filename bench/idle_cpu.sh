#!/usr/bin/env bash
# CPU time of the game and of its X server together while nobody touches anything: the menu (on
# screen and hidden), placement with the pointer still, and the battle waiting for the player,
# 10 s each under an Xvfb of its own at 1024x768 (no retrace there: presents return at once, so
# this measures the game's own pacing). Prints rows of bench.sh's table.
#   bench/idle_cpu.sh BUILD_DIR [SECONDS]
# With IDLE_SHOTS=FOLDER it saves a picture of the screen after each row, to see what was measured.
set -euo pipefail
build=$(readlink -f "$1")
seconds=${2:-10}
# shellcheck source=bench/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x768

# A copy of the game of its own, so that no game of this run touches the build's score.txt.
mkdir "$scratch/game"
cp "$build/vantrel" "$scratch/game/"
cp -r "$build/data" "$scratch/game/data"
(cd "$scratch/game" && exec ./vantrel) >/dev/null 2>&1 &
game_pid=$!
extra_pids=$game_pid
cells=$("$scratch/game/vantrel" --cell-pixels 1024x768)
cell() { awk -v X="$1" -v Y="$2" '$1 == X && $2 == Y {print $3, $4}' <<<"$cells"; }
click() { xdotool mousemove "$@" click 1 >/dev/null; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# One row: the percentage of one core that game and server took together over the interval.
measure() {
  local name=$1 budget=$2 g0 x0 t0 g1 x1 t1
  # The pointer rests away from anything that reacts to it.
  sleep 2
  g0=$(ticks "$game_pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s%N)
  sleep "$seconds"
  g1=$(ticks "$game_pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s%N)
  if [ -n "${IDLE_SHOTS:-}" ]; then import -window root "$IDLE_SHOTS/${name//[ ,]/_}.png"; fi
  awk -v n="$name" -v s="$seconds" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v dt=$((t1 - t0)) \
    -v hz="$(getconf CLK_TCK)" -v b="$budget" 'BEGIN {
      d = dt / 1e9; gp = 100 * g / hz / d; xp = 100 * x / hz / d; t = gp + xp
      printf "| idle CPU, %s (game + X server, %s s) | 1024x768 | %.1f%% (%.1f + %.1f) | | | %s%% | %s |\n",
        n, s, t, gp, xp, b, (t <= b) ? "ok" : "MISSED"
    }'
}

sleep 3
measure "menu" 10
# Unmapped, as a minimised window is (Xvfb has no window manager to minimise it): no frames are
# drawn, the game only waits for events.
window=$(xdotool search --onlyvisible --name Vantrel | head -n1)
xdotool windowunmap "$window" >/dev/null
measure "menu, window hidden" 10
xdotool windowmap "$window" >/dev/null
click 459 334  # Start New Game
xdotool mousemove 1000 20 >/dev/null
measure "placement, pointer still" 15
# The fleet of the end-to-end test: small ships along row 1, medium along row 3, then turned
# along Y, the large ships and the gigantic one. The battle starts by itself.
for c in "1 1" "3 1" "5 1" "7 1" "9 1" "1 3" "4 3" "7 3"; do
  # shellcheck disable=SC2046
  click $(cell $c)
  sleep 0.3
done
# shellcheck disable=SC2046
xdotool mousemove $(cell 5 5) click 3 >/dev/null
sleep 0.3
for c in "1 6" "4 6" "8 10"; do
  # shellcheck disable=SC2046
  click $(cell $c)
  sleep 0.3
done
xdotool mousemove 1000 20 >/dev/null
# The computer may fire first; its turns end within a few seconds, then the game waits for us.
sleep 12
measure "battle, waiting for the player" 15
