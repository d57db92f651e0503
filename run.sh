#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game. Without a display it
# plays the demo under a virtual X server instead and saves its pictures.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: playing the demo on a virtual X server (Xvfb) and saving its pictures."
  scripts/install-deps.sh --headless
else
  scripts/install-deps.sh
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vantrel -j"$(nproc)"

cd build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shots="$PWD/demo-screenshots"
  rm -rf "$shots"
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" ./vantrel --demo --screenshots "$shots"
  echo "Demo pictures (menu, placement, battle, game over) saved in $shots"
  exit 0
fi
exec ./vantrel
