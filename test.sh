#!/usr/bin/env bash
# Installs what is missing, builds with tests and runs them all: unit, render, soak and
# end-to-end (under Xvfb, which the tests start themselves), then the unit, soak and render tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for about 30 s.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
scripts/install-deps.sh --test

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=ON -DVANTREL_BENCHMARKS=ON \
  -DVANTREL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_TESTS=ON -DVANTREL_SANITIZE=ON \
  -DVANTREL_WERROR=ON >/dev/null
cmake --build build-asan --target unit_tests form_allocation_tests soak_tests render_tests -j"$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$jobs" -L 'unit|soak')
echo "Soak under the sanitizers: $(cat build-asan/tests/soak_figures.txt)"
# Mesa's drivers keep some allocations until the process ends: leaks are checked by the unit
# tests above, on our own code.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" -L render)
# The fuzz targets, built with clang in build-fuzz, about 30 s each from their seed corpora.
fuzz/run.sh 30
echo "All tests passed."
