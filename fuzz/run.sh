#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs them side by side, each for the given
# number of seconds (default 30) from its committed seed corpus; new inputs go to a scratch
# folder, so the committed corpus stays as it is. A finding fails the run with the sanitizer's
# report and a crash-* file in build-fuzz/findings/.
# Usage: fuzz/run.sh [seconds] [target...]   (targets: score_file bmp glyph_atlas)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(score_file bmp glyph_atlas)

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

root=$(pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
  # The targets still running (an interrupted run): this shell's own jobs only.
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Each target runs in a folder of its own (its artifacts land there), all of them at once: each
# libFuzzer run is one process on one core.
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target/corpus"
  echo "Fuzzing $target for $seconds s"
  (cd "$scratch/$target" && exec nice -n 19 "$root/build-fuzz/${target}_fuzzer" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/$target/" \
    "$scratch/$target/corpus" "$root/fuzz/corpus/$target") >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$scratch/$target.log"
  if ! wait "${pids[$i]}"; then
    mkdir -p build-fuzz/findings
    cp "$scratch/$target"/crash-* "$scratch/$target"/leak-* "$scratch/$target"/timeout-* \
      "$scratch/$target"/oom-* build-fuzz/findings/ 2>/dev/null || true
    tail -n 60 "$log" >&2
    echo "The $target fuzzer found a fault; its input is in build-fuzz/findings/" >&2
    failed=1
    continue
  fi
  echo "$target:"
  grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" "$log" || true
done
exit "$failed"
