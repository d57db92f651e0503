#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglm-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev googletest libbenchmark-dev zlib1g-dev
  libpng-dev
)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--headless" ]; then
  # A virtual X server, for the demo on a machine without a display (./run.sh) and for the tests.
  packages+=(xvfb xauth xfonts-base)
fi
if [ "${1:-}" = "--test" ]; then
  # xfonts-base: the X server's core fonts, which SDL's message boxes need under Xvfb.
  # clang and its runtimes (libFuzzer, sanitizers) build the fuzz targets.
  # desktop-file-utils and appstream: the validators of the installed .desktop file and metadata.
  # groff-base and man-db: the manual page rendered with warnings as errors, and `man -l`.
  # dpkg-dev, fakeroot and lintian: the Debian package built by cpack, its dependencies found
  # from the binary (dpkg-shlibdeps), and checked.
  # weston and libdecor-0-plugin-1-cairo: a Wayland compositor inside Xvfb for the native Wayland
  # tests, with the window decorations a desktop has (they share fontconfig with the game).
  packages+=(xdotool imagemagick x11-utils clang-format python3 clang libclang-rt-14-dev
    desktop-file-utils appstream groff-base man-db dpkg-dev fakeroot lintian
    weston libdecor-0-plugin-1-cairo)
fi
if [ "${1:-}" = "--web" ] || [ "${1:-}" = "--test" ] || [ "${1:-}" = "--bench" ]; then
  # The browser build: Debian's emscripten (its optimiser needs acorn from Debian's node modules)
  # and a Python for the page's server.
  packages+=(emscripten node-acorn python3)
fi
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--bench" ]; then
  # The browser tests and the browser's bench rows: Chromium headless on its software WebGL2,
  # driven through chromedriver.
  packages+=(chromium chromium-driver python3-selenium)
fi
if [ "${1:-}" = "--bench" ]; then
  # bench.sh runs the game and the bare program under an Xvfb server of its own, and drives the
  # game into placement and the battle for the idle rows; weston and the decorations' plugin
  # (as in the tests) for the rows of the game natively on Wayland.
  packages+=(xvfb xauth xdotool weston libdecor-0-plugin-1-cairo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These packages are missing and sudo is not available: ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
