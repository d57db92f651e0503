#!/usr/bin/env bash
# Builds the browser build into build-web/ (the page in build-web/page/): Debian's emscripten, with
# the native build (build/) made first for the tools that prepare the browser's data.
# Usage: scripts/build-web.sh [-jN]. Needs what `scripts/install-deps.sh --web` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:--j$(nproc)}
# emcc's JavaScript optimiser needs acorn, which Debian keeps with its node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The fonts' atlases are made by a native tool: the one VANTREL_FONT_ATLAS_TOOL names (./test.sh
# builds it beside the rest of its build), else the one of build/, built here.
tool=${VANTREL_FONT_ATLAS_TOOL:-}
if [ -z "$tool" ]; then
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build build --target make_font_atlases "$jobs"
  tool=$PWD/build/tools/make_font_atlases
fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DVANTREL_FONT_ATLAS_TOOL="$tool" >/dev/null
cmake --build build-web "$jobs"
