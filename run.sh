#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game. Without a display it
# plays the demo under a virtual X server instead and saves its pictures.
# With --web [--port N] it builds the browser build instead and serves its page on
# http://127.0.0.1:8080/ (or port N) until interrupted.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--web" ]; then
  port=8080
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      *) echo "run.sh: unknown option $1 (run.sh --web [--port N])" >&2; exit 2 ;;
    esac
  done
  scripts/install-deps.sh --web
  scripts/build-web.sh
  echo "Open the address below in a browser with WebGL2; Ctrl+C stops the server."
  exec python3 scripts/serve-web.py build-web/page "$port"
fi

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
