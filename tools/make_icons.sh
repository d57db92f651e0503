#!/usr/bin/env bash
# Makes the menu icon's PNG sizes (48, 128 and 256 pixels) from dist/io.github.vantrel.Vantrel.svg
# for menus that cannot draw SVG. Run by hand after changing the SVG; the PNGs are committed, so
# that building the game needs no SVG renderer. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
dist="$(cd "$(dirname "$0")/../dist" && pwd)"
for size in 48 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$dist/icons/$size/io.github.vantrel.Vantrel.png" "$dist/io.github.vantrel.Vantrel.svg"
done
