#!/usr/bin/env bash
# Peak resident memory of the game itself through a whole game (the demo plays the menu, the
# placement, the battle and game over, and ends after its last picture), beside the bare program's
# (the game's window set-up, then clear and present only, ended by the probe after a few seconds
# of frames), in alternating runs on the display given in DISPLAY. Prints one line per run pair:
#   "game_peak_kb bare_peak_kb"
# Usage: bench/whole_game_memory.sh BUILD_DIR RUNS
set -euo pipefail
build=$(cd "$1" && pwd)
runs=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

peak_of() {  # the command's peak resident memory in kB, from the kernel's account at its end
  /usr/bin/time -f '%M' -o "$scratch/peak" "$@" >/dev/null 2>&1 || true
  tail -n1 "$scratch/peak"
}

for _ in $(seq "$runs"); do
  rm -rf "$scratch/shots"
  game=$(cd "$build" && peak_of timeout 300 ./vantrel --demo --screenshots "$scratch/shots")
  # A game that did not reach its end measures nothing.
  compgen -G "$scratch/shots/game-over.*" >/dev/null || game=nan
  bare=$(cd "$build" && VANTREL_PROBE_SECONDS=3 VANTREL_PROBE_T0="$(date +%s%N)" \
    VANTREL_PROBE_OUT="$scratch/probe" LD_PRELOAD="$build/libvantrel_probe.so" \
    peak_of timeout 60 ./vantrel_bare)
  echo "$game $bare"
done
