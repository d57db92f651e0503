#!/usr/bin/env bash
# Measures the game against a bare program (the same window set-up, clear and present only) and
# prints one table: the frame logic through Google Benchmark, then frame times of the menu,
# placement, battle (flame on the player's sea) and game-over views at 1024x768 and 1920x1080,
# each in half-second slices alternating with bare frames, then start-up to the first presented
# frame that shows the menu (the bare program: its first frame), with the caches filled and with
# them empty (the first start after an install), and peak resident memory (a second into the
# menu, and the frame bench's through all four views) beside the bare program's, and the game's
# own peak resident memory through a whole scripted game (bench/whole_game_memory.sh) beside the
# bare program's. Installs what is missing, builds in build-bench/ and runs under Xvfb servers of
# its own on free display numbers. Last, the idle rows: CPU time of the game and its X server
# together over 10 s in the menu, placement and the battle waiting for the player
# (bench/idle_cpu.sh), with the game's frames paced as a player gets them. Then the game natively
# on Wayland, on weston inside an Xvfb (bench/wayland.sh): idle CPU of game and compositor in the
# menu, and warm start-up to the menu beside the bare program started the same way.
#   ./bench.sh            the full run (a few minutes)
#   ./bench.sh --quick    fewer frames and runs, for a first look
#   ./bench.sh --soak [MINUTES]   whole games on the real window instead (bench/soak.sh)
#   ./bench.sh --web [--quick]    the browser build's rows only (bench/web.sh)
#   ./bench.sh --startup [RUNS]   the start-up rows alone under Xvfb (bench/startup.sh)
# The full run ends with the browser build's rows (bench/web.sh): download size, start-up and
# frame intervals in headless Chromium beside a bare WebGL2 page.
set -euo pipefail
# Frame times and start-up are measured unpaced: frames back to back, as where the display waits
# for no retrace, so that a frame's cost is not hidden in the pacer's sleep. The idle rows unset it.
export VANTREL_UNPACED=1
cd "$(dirname "$0")"
if [ "${1:-}" = "--soak" ]; then
  shift
  exec bench/soak.sh "$@"
fi
table_head() {
  echo "| measure | size | game | bare | ratio | budget | |"
  echo "|---|---|---|---|---|---|---|"
}
# The line under the table; RENDERERS names what drew the frames.
machine_line() {
  echo
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(($(grep MemTotal /proc/meminfo | awk '{print $2}') / 1024 / 1024)) GB, $1, $(date -u +%Y-%m-%d)"
}
browser_renderer() { echo "Chromium $(chromium --version 2>/dev/null | awk '{print $2}') headless on SwiftShader"; }
if [ "${1:-}" = "--web" ]; then
  shift
  table_head
  bench/web.sh "$@"
  machine_line "$(browser_renderer)"
  exit 0
fi
if [ "${1:-}" = "--startup" ]; then
  scripts/install-deps.sh --bench >&2
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCHMARKS=ON >/dev/null
  cmake --build build-bench -j"$(nproc)" --target vantrel vantrel_bare vantrel_probe >&2
  table_head
  bench/startup.sh build-bench "${2:-5}"
  exit 0
fi
root=$(pwd)

frames=300
slices=4
runs=5
game_runs=3
web_args=()
if [ "${1:-}" = "--quick" ]; then
  web_args=(--quick)
  frames=60
  slices=2
  runs=2
  game_runs=1
fi

scripts/install-deps.sh --bench >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target vantrel vantrel_bare vantrel_frame_bench \
  vantrel_bench vantrel_probe >&2

# shellcheck source=bench/xvfb.sh
source bench/xvfb.sh

# shellcheck source=bench/probe.sh
source bench/probe.sh
PROBE_BUILD="$root/build-bench"

echo "Frame logic (Google Benchmark, headless, CPU time of its one thread)" >&2
(cd build-bench && ./vantrel_bench --benchmark_format=csv 2>/dev/null) |
  awk -F, 'NR>1 && $1 ~ /^"?BM_/ {gsub(/"/,"",$1); print $1, $4, $5}' >"$scratch/logic"

: >"$scratch/frames"
: >"$scratch/startup"
: >"$scratch/whole_games"
for size in 1024x768 1920x1080; do
  echo "Frames at $size" >&2
  start_xvfb "$size"
  (cd build-bench && ./vantrel_frame_bench --frames "$frames" --slices "$slices") >"$scratch/out"
  grep -v '^#' "$scratch/out" >>"$scratch/frames"
  grep -m1 '^# renderer' "$scratch/out" | sed 's/^# renderer //' >"$scratch/renderer" || true
  views_peak=$(grep -m1 '^# peak_rss_kb' "$scratch/out" | cut -d' ' -f3)
  startup_runs "$runs"
  echo "$size $(cut -d' ' -f1 "$scratch/game_runs" | median) $(cut -d' ' -f1 "$scratch/bare_runs" | median)" \
    "$(cut -d' ' -f2 "$scratch/game_runs" | median) $(cut -d' ' -f2 "$scratch/bare_runs" | median)" \
    "${views_peak:-nan}" "$(cut -d' ' -f1 "$scratch/game_cold_runs" | median)" \
    "$(cut -d' ' -f1 "$scratch/bare_cold_runs" | median)" >>"$scratch/startup"
  # The game binary itself through a whole scripted game (about four minutes a run).
  echo "A whole game at $size" >&2
  bench/whole_game_memory.sh build-bench "$game_runs" >"$scratch/whole_game"
  echo "$size $(cut -d' ' -f1 "$scratch/whole_game" | median) $(cut -d' ' -f2 "$scratch/whole_game" | median)" \
    >>"$scratch/whole_games"
  stop_xvfb
done

budget_of() { echo 1.5; }

{
  table_head
  while read -r name time unit; do
    case "$name" in
      *FrameLogic)
        ok=$(awk -v t="$time" -v u="$unit" 'BEGIN {us = (u == "ns") ? t / 1000 : (u == "ms") ? t * 1000 : t; print (us <= 50) ? "ok" : "MISSED"}')
        printf "| %s (CPU time) | headless | %.2f %s | | | 50 us | %s |\n" "$name" "$time" "$unit" "$ok" ;;
      *) printf "| %s (CPU time) | headless | %.2f %s | | | | |\n" "$name" "$time" "$unit" ;;
    esac
  done <"$scratch/logic"
  # "ok" only for a figure within its budget: a run that gave no figure (nan) is no success.
  verdict='function verdict(r, b) { return (sprintf("%.4f", r) ~ /^[0-9]+\.[0-9]+$/ && r <= b) ? "ok" : "MISSED" }'
  while read -r view size gmed gp90 bmed bp90 ratio n; do
    budget=$(budget_of "$view")
    ok=$(awk -v r="$ratio" -v b="$budget" "$verdict"' BEGIN {print verdict(r, b)}')
    printf "| %s frame, median / p90 (%s frames) | %s | %.2f / %.2f ms | %.2f / %.2f ms | %.2f | %s | %s |\n" \
      "$view" "$n" "$size" "$gmed" "$gp90" "$bmed" "$bp90" "$ratio" "$budget" "$ok"
  done <"$scratch/frames"
  while read -r size gs bs gr br gv gc bc; do
    awk -v s="$size" -v gs="$gs" -v bs="$bs" -v gr="$gr" -v br="$br" -v gv="$gv" -v gc="$gc" -v bc="$bc" "$verdict"' BEGIN {
      r1 = gs / bs; r2 = gr / br; r3 = gv / br; r4 = gc / bc
      printf "| start-up to the menu (bare: its first frame), warm caches | %s | %.0f ms | %.0f ms | %.2f | 1.15 | %s |\n", s, gs, bs, r1, verdict(r1, 1.15)
      printf "| start-up to the menu (bare: its first frame), empty caches | %s | %.0f ms | %.0f ms | %.2f | 1.5 | %s |\n", s, gc, bc, r4, verdict(r4, 1.5)
      printf "| peak resident memory, a second into the menu | %s | %.1f MB | %.1f MB | %.2f | 1.3 | %s |\n", s, gr / 1024, br / 1024, r2, verdict(r2, 1.3)
      printf "| peak resident memory of the frame bench program (not the game) through all four views | %s | %.1f MB | %.1f MB | %.2f | | |\n", s, gv / 1024, br / 1024, r3
    }'
  done <"$scratch/startup"
  while read -r size game bare; do
    awk -v s="$size" -v g="$game" -v b="$bare" "$verdict"' BEGIN {
      r = g / b
      printf "| peak resident memory of the game through a whole game (the demo) | %s | %.1f MB | %.1f MB | %.2f | 1.3 | %s |\n", s, g / 1024, b / 1024, r, verdict(r, 1.3)
    }'
  done <"$scratch/whole_games"
  env -u VANTREL_UNPACED bench/idle_cpu.sh build-bench 10
  bench/wayland.sh build-bench 10 "$runs"
  bench/web.sh "${web_args[@]}"
}
machine_line "$(cat "$scratch/renderer") under Xvfb; the browser rows: $(browser_renderer)"
