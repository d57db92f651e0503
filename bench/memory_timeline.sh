#!/usr/bin/env bash
# How the game's resident memory grows through a whole game (the demo), on the display given in
# DISPLAY: one line per frame after which it changed and one per shader variant that Mesa's
# software rasteriser compiles (see bench/memory_timeline.cpp), in the order they happen.
# Usage: bench/memory_timeline.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$build"
LD_PRELOAD="$build/libvantrel_memory_timeline.so" timeout 300 \
  ./vantrel --demo --screenshots "$scratch/shots" 2>&1 >/dev/null |
  grep -E '^(frame|compile) '
