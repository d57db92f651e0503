#!/usr/bin/env bash
# The sanitizer half of ./test.sh, which starts it beside the Release build's tests: builds the
# unit, soak and render tests in build-asan (configured by test.sh: Debug, AddressSanitizer and
# UndefinedBehaviorSanitizer) at the lowest priority, so that it takes only the time the Release
# stages leave; runs them at the normal priority (some of them wait on timers and other
# processes); then the fuzz targets for about 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
start=${VANTREL_TEST_START:-$(date +%s)}
stage_done() { echo "[$(($(date +%s) - start)) s] $*"; }
nice -n 19 cmake --build build-asan --target unit_tests atlas_only_font_tests \
  form_allocation_tests soak_tests render_tests -j"$jobs"
stage_done "the sanitizer build is done"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'unit|soak'
echo "Soak under the sanitizers: $(cat build-asan/tests/soak_figures.txt)"
stage_done "the unit and soak tests passed under the sanitizers"
# Mesa's drivers keep some allocations until the process ends: leaks are checked by the unit
# tests above, on our own code.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$jobs" -L render
stage_done "the render tests passed under the sanitizers"
# The fuzz targets, built with clang in build-fuzz, about 30 s each from their seed corpora.
fuzz/run.sh 30
stage_done "the fuzz targets found nothing"
