#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for the given number of seconds
# (default 30) from its committed seed corpus; new inputs go to a scratch folder, so the committed
# corpus stays as it is. A finding stops the run with the sanitizer's report and a crash-* file.
# Usage: fuzz/run.sh [seconds] [target...]   (targets: score_file bmp)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(score_file bmp)

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

root=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  echo "Fuzzing $target for $seconds s"
  if ! nice -n 19 "$root/build-fuzz/${target}_fuzzer" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch/$target" \
    "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    mkdir -p build-fuzz/findings
    cp "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-* \
      build-fuzz/findings/ 2>/dev/null || true
    tail -n 60 "$log" >&2
    echo "The $target fuzzer found a fault; its input is in build-fuzz/findings/" >&2
    exit 1
  fi
  grep -E "^stat::(number_of_executed_units|new_units_added|peak_rss_mb)" "$log" || true
done
