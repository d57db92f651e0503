#!/usr/bin/env bash
# The game natively on Wayland: weston's X11 back end in an Xvfb of its own at 1024x768, the game
# and the bare program started with no X display named, so that SDL can only take its Wayland
# driver. Prints rows of bench.sh's table:
# - idle CPU over SECONDS in the menu, in placement and in the battle waiting for the player,
#   paced as the player gets it: the game and the compositor together (weston with the clients it
#   starts, its shell and its keyboard), and beneath them the Xvfb that weston draws into, which
#   a desktop does not have;
# - start-up to the first presented frame that shows the menu, warm caches, beside the bare
#   program's first frame on the same weston: medians of RUNS alternating runs, unpaced.
#   bench/wayland.sh BUILD_DIR [SECONDS] [RUNS]
set -euo pipefail
build=$(readlink -f "$1")
seconds=${2:-10}
runs=${3:-5}
# shellcheck source=bench/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
# shellcheck source=bench/probe.sh
source "$(dirname "$0")/probe.sh"
PROBE_BUILD=$build
start_xvfb 1024x768

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=wayland-bench
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --no-config \
  --idle-time=0 >"$scratch/weston.log" 2>&1 &
weston_pid=$!
extra_pids=$weston_pid
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
  echo "$(basename "$0"): weston did not open its socket within 20 s:" >&2
  cat "$scratch/weston.log" >&2
  exit 1
fi
# The pointer rests in a corner of weston's window, away from the menu's buttons.
xdotool mousemove 1023 767 >/dev/null
xvfb_display=$DISPLAY
unset DISPLAY
export WAYLAND_DISPLAY=$socket

# Ticks of CPU time (user + system) of the processes named, those that are still there.
ticks() {
  local sum=0 pid
  for pid in "$@"; do
    sum=$((sum + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

# A copy of the game of its own, so that no game of this run touches the build's score.txt.
mkdir "$scratch/game"
cp "$build/vantrel" "$scratch/game/"
cp -r "$build/data" "$scratch/game/data"
(cd "$scratch/game" && exec env -u VANTREL_UNPACED ./vantrel) >/dev/null 2>&1 &
game_pid=$!
extra_pids="$game_pid $weston_pid"
sleep 5
mapfile -t compositor < <(echo "$weston_pid"; ps --ppid "$weston_pid" -o pid= | tr -d ' ')
# The game covers weston's screen: its cells are where they are on an X screen of that size.
cells=$("$scratch/game/vantrel" --cell-pixels 1024x768)
cell() { awk -v X="$1" -v Y="$2" '$1 == X && $2 == Y {print $3, $4}' <<<"$cells"; }
pointer() { DISPLAY=$xvfb_display xdotool "$@" >/dev/null; }
click() { pointer mousemove "$@" click 1; }

# Two rows: the game and the compositor together over SECONDS in the view named, then the Xvfb
# beneath them. The menu has its budget; placement and battle are for comparison with X11.
measure() {
  local name=$1 budget=$2 g0 w0 x0 t0 g1 w1 x1 t1 state alive=1
  g0=$(ticks "$game_pid"); w0=$(ticks "${compositor[@]}"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s%N)
  sleep "$seconds"
  g1=$(ticks "$game_pid"); w1=$(ticks "${compositor[@]}"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s%N)
  if [ -n "${IDLE_SHOTS:-}" ]; then
    DISPLAY=$xvfb_display import -window root "$IDLE_SHOTS/wayland_${name//[ ,]/_}.png"
  fi
  # A game that ended (gone, or a zombie not yet waited for) has no idle figure: its row fails.
  state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null || true)
  case "$state" in "" | Z | X) alive=0 ;; esac
  awk -v n="$name" -v s="$seconds" -v g=$((g1 - g0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) \
    -v dt=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v alive="$alive" -v b="$budget" 'BEGIN {
      d = dt / 1e9; gp = 100 * g / hz / d; wp = 100 * w / hz / d; xp = 100 * x / hz / d; t = gp + wp
      verdict = !alive ? "MISSED (the game ended)" : b == "" ? "" : (t <= b) ? "ok" : "MISSED"
      printf "| idle CPU, %s on Wayland (game + weston and its clients, %s s) | 1024x768 | %.1f%% (%.1f + %.1f) | | | %s | %s |\n",
        n, s, t, gp, wp, b == "" ? "" : b "%", verdict
      printf "| idle CPU, %s on Wayland: the Xvfb beneath weston (the test rig'"'"'s X server, no part of a desktop) | 1024x768 | %.1f%% | | | | |\n", n, xp
    }'
}

measure menu 10
click 459 334  # Start New Game
pointer mousemove 1023 767
sleep 2
measure "placement, pointer still" ""
# The fleet of the end-to-end test, as bench/idle_cpu.sh places it; the battle starts by itself.
for c in "1 1" "3 1" "5 1" "7 1" "9 1" "1 3" "4 3" "7 3"; do
  # shellcheck disable=SC2046
  click $(cell $c)
  sleep 0.3
done
# shellcheck disable=SC2046
pointer mousemove $(cell 5 5) click 3
sleep 0.3
for c in "1 6" "4 6" "8 10"; do
  # shellcheck disable=SC2046
  click $(cell $c)
  sleep 0.3
done
pointer mousemove 1023 767
# The computer may fire first; its turns end within a few seconds, then the game waits for us.
sleep 12
measure "battle, waiting for the player" ""
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
extra_pids=$weston_pid

# Start-up, unpaced as on X11. Warm starts share one cache folder, filled by a first start of
# each program that is not counted.
export VANTREL_UNPACED=1
warm="$scratch/warm-cache"
mkdir -p "$warm"
probe_run ./vantrel menu "$warm" >/dev/null
probe_run ./vantrel_bare first "$warm" >/dev/null
: >"$scratch/game_runs"
: >"$scratch/bare_runs"
for _ in $(seq "$runs"); do
  probe_run ./vantrel menu "$warm" >>"$scratch/game_runs"
  probe_run ./vantrel_bare first "$warm" >>"$scratch/bare_runs"
done
awk -v g="$(cut -d' ' -f1 "$scratch/game_runs" | median)" \
  -v b="$(cut -d' ' -f1 "$scratch/bare_runs" | median)" -v n="$runs" 'BEGIN {
    # A run that never showed the menu has no figure ("nan"), and fails the row.
    timed = g ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0
    r = timed ? g / b : 0
    printf "| start-up to the menu on Wayland (bare: its first frame), warm caches, median of %d | 1024x768 | %.0f ms | %.0f ms | %s | 1.15 | %s |\n",
      n, g, b, timed ? sprintf("%.2f", r) : "nan", (timed && r <= 1.15) ? "ok" : "MISSED"
  }'
