#!/usr/bin/env bash
# The browser stage of ./test.sh: the browser build (build-web) at a low priority, with the atlas
# tool of the Release build (build/, already configured with VANTREL_WEB_TESTS and its game
# built), then the browser tests in Chromium headless (ctest label web), one at a time: each keeps
# a core busy with its software WebGL2.
set -euo pipefail
cd "$(dirname "$0")/.."
stage_done() { echo "[$(($(date +%s) - ${VANTREL_TEST_START:-$(date +%s)})) s] $*"; }
# --build: the browser build alone; --tests: the browser tests alone (after the build); neither:
# both. ./test.sh builds beside the Release build and tests once the Release tests are over, so
# that Chromium's software WebGL2 takes no core from the end-to-end tests, whose clicks and
# turn timers want the cores they were written for.
part=${1:-all}
if [ "$part" != "--tests" ]; then
  VANTREL_FONT_ATLAS_TOOL="$PWD/build/tools/make_font_atlases" nice -n 5 scripts/build-web.sh -j1
  stage_done "the browser build is done"
fi
if [ "$part" != "--build" ]; then
  ctest --test-dir build --output-on-failure -L web
fi
