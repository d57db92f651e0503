#!/usr/bin/env bash
# A soak of the real window: whole games played by the demo's scripted player, one after another
# on one window, OpenGL context and renderer, under an Xvfb server of its own, for 20 minutes by
# default; prints the resident memory after the first game and after the last, and fails when
# they differ by 1 MB or more. Builds in build-bench/. Called by ./bench.sh --soak.
#   bench/soak.sh [MINUTES [SIZE [SCALE [--one-window]]]]     e.g. bench/soak.sh 20 1024x768 10
# Each game opens a window, context and renderer of its own, as the program does; with
# --one-window all games draw through one.
# SCALE is the game's time scale (see VANTREL_TIME_SCALE in the README): more games in the time.
# SOAK_BUILD_DIR names another build folder configured with benchmarks (build-bench/ by default).
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-20}
size=${2:-1024x768}
scale=${3:-10}
mode=${4:-}
build=${SOAK_BUILD_DIR:-build-bench}

scripts/install-deps.sh --bench >&2
[ -n "${SOAK_BUILD_DIR:-}" ] ||
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel_window_soak >&2

# shellcheck source=bench/xvfb.sh
source bench/xvfb.sh
start_xvfb "$size"

echo "Soak of the real window at $size: $minutes minutes of whole games, time scale $scale" >&2
status=0
(cd "$build" && ./vantrel_window_soak --minutes "$minutes" --scale "$scale" $mode) |
  tee "$scratch/out" >&2 || status=$?
games=$(grep -c '^game ' "$scratch/out" || true)
frames=$(awk '/^game /{f += $4} END {print f + 0}' "$scratch/out")
first=$(awk '/^game /{print $8; exit}' "$scratch/out")
last=$(awk '/^game /{v = $8} END {print v}' "$scratch/out")
peak=$(awk '/^game /{if ($8 > m) m = $8} END {print m + 0}' "$scratch/out")
took=$(sed -n 's/^# games .* minutes \([0-9.]*\) .*/\1/p' "$scratch/out")
echo
echo "| soak of the real window${mode:+ ($mode)} | $size |"
echo "|---|---|"
echo "| whole games, frames | $games games, $frames frames in ${took:-?} min (time scale $scale) |"
awk -v f="${first:-0}" -v l="${last:-0}" -v p="$peak" 'BEGIN {
  printf "| resident memory after the first game | %.1f MB |\n", f / 1024
  printf "| resident memory after the last game | %.1f MB |\n", l / 1024
  printf "| difference (limit: under 1 MB) | %+.2f MB |\n", (l - f) / 1024
  printf "| highest after any game | %.1f MB |\n", p / 1024
}'
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d)"
exit "$status"
