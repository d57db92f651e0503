#!/usr/bin/env bash
# Builds the browser build into build-web/ (the page in build-web/page/): Debian's emscripten, with
# the native build (build/) made first for the tools that prepare the browser's data.
# Usage: scripts/build-web.sh [-jN]. Needs what `scripts/install-deps.sh --web` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:--j$(nproc)}
# emcc's JavaScript optimiser needs acorn, which Debian keeps with its node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-web "$jobs"
