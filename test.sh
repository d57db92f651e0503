#!/usr/bin/env bash
# Installs what is missing, builds with tests and runs them all: unit, render, soak and
# end-to-end (under Xvfb, which the tests start themselves), then the unit, soak and render tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for about 30 s.
#
# The stages overlap, so that the cores are never idle while a test waits for the game:
#   1. the game alone is built first, and the whole game at the real pace (about four minutes,
#      nearly all of it waiting for the game's own clocks) starts at once, beside the rest;
#   2. the sanitizer build (build-asan) starts at the same time at the lowest priority, then runs
#      its tests and the fuzz targets (scripts/sanitized-tests.sh);
#   3. the browser build (build-web) starts then too, at a low priority;
#   4. meanwhile the rest of the Release build, then all its other tests, several at a time (the
#      end-to-end tests each have an Xvfb of their own);
#   5. then the browser tests in Chromium headless (ctest label web), one at a time, once the
#      end-to-end tests no longer need the cores.
# The output of the stages that run beside the others is printed when each ends.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
# Seconds since the start, in front of each stage's end (scripts/sanitized-tests.sh too).
export VANTREL_TEST_START=$(date +%s)
stage_done() { echo "[$(($(date +%s) - VANTREL_TEST_START)) s] $*"; }
scripts/install-deps.sh --test

# The unit and render tests compile in unity batches (VANTREL_UNITY_TESTS, tests/CMakeLists.txt).
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=ON -DVANTREL_BENCHMARKS=ON \
  -DVANTREL_WERROR=ON -DVANTREL_UNITY_TESTS=ON -DVANTREL_WEB_TESTS=ON >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_TESTS=ON -DVANTREL_SANITIZE=ON \
  -DVANTREL_WERROR=ON -DVANTREL_UNITY_TESTS=ON >/dev/null

logs=$(mktemp -d)
background_pids=()
stop_background() {
  # Only the stages started here and still running, each with its process group.
  for pid in "${background_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null && kill -- -"$pid" 2>/dev/null || true
  done
  rm -rf "$logs"
}
trap stop_background EXIT
trap 'exit 130' INT TERM HUP

# in_background NAME COMMAND...: runs COMMAND in a process group of its own, its output into
# the log NAME; the group's id is the last entry of background_pids.
in_background() {
  local name=$1
  shift
  setsid "$@" >"$logs/$name.log" 2>&1 &
  background_pids+=($!)
}

# finish NAME PID: waits for the stage, prints its output and fails the run if it failed.
finish() {
  local name=$1 pid=$2 code=0
  wait "$pid" || code=$?
  echo "===== $name"
  cat "$logs/$name.log"
  stage_done "$name: done"
  if [ "$code" -ne 0 ]; then
    echo "===== $name failed (exit code $code)" >&2
    exit "$code"
  fi
}

real_pace_test='^e2e_whole_game_1024x768$'
cmake --build build --target vantrel make_font_atlases -j"$jobs"
stage_done "the game is built"
in_background "the whole game at the real pace" \
  ctest --test-dir build --output-on-failure -R "$real_pace_test"
real_pace_pid=${background_pids[-1]}

# The browser build (build-web, emscripten) at a low priority; its tests after the Release tests.
in_background "the browser build" scripts/web-tests.sh --build
web_pid=${background_pids[-1]}

in_background "the sanitizer build, its tests and the fuzz targets" scripts/sanitized-tests.sh
sanitized_pid=${background_pids[-1]}

cmake --build build -j"$jobs"
stage_done "the Release build is done"
ctest --test-dir build --output-on-failure -j$((2 * jobs)) -E "$real_pace_test" -LE web
stage_done "the Release build's tests passed but the real-pace game and the browser's"

finish "the browser build" "$web_pid"
scripts/web-tests.sh --tests
stage_done "the browser tests passed"

finish "the whole game at the real pace" "$real_pace_pid"
finish "the sanitizer build, its tests and the fuzz targets" "$sanitized_pid"
stage_done "All tests passed."
