#!/usr/bin/env bash
# Start-up to the menu alone, at 1024x768 and 1920x1080 under Xvfb servers of its own: the rows
# of bench.sh's table for the first presented frame that shows the menu, warm (the cache folder
# and Mesa's shader cache filled by a start that is not counted) and cold (both empty), beside the
# bare program's first frame, medians of RUNS runs alternating game and bare program, unpaced.
# For a quick look at a change to the start-up path; ./bench.sh prints the same rows with the rest.
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(readlink -f "$1")
runs=${2:-5}
export VANTREL_UNPACED=1
# shellcheck source=bench/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
# shellcheck source=bench/probe.sh
source "$(dirname "$0")/probe.sh"
PROBE_BUILD=$build
for size in 1024x768 1920x1080; do
  start_xvfb "$size"
  startup_runs "$runs"
  stop_xvfb
  med() { cut -d' ' -f1 "$scratch/$1_runs" | median; }
  awk -v s="$size" -v gw="$(med game)" -v bw="$(med bare)" -v gc="$(med game_cold)" \
    -v bc="$(med bare_cold)" -v n="$runs" '
    # "ok" only for a figure within its budget: a run that gave no figure (nan) is no success.
    function verdict(r, b) { return (sprintf("%.4f", r) ~ /^[0-9]+\.[0-9]+$/ && r <= b) ? "ok" : "MISSED" }
    BEGIN {
      rw = gw / bw; rc = gc / bc
      printf "| start-up to the menu (bare: its first frame), warm caches, median of %d | %s | %.0f ms | %.0f ms | %.2f | 1.15 | %s |\n", n, s, gw, bw, rw, verdict(rw, 1.15)
      printf "| start-up to the menu (bare: its first frame), empty caches, median of %d | %s | %.0f ms | %.0f ms | %.2f | 1.5 | %s |\n", n, s, gc, bc, rc, verdict(rc, 1.5)
    }'
done
