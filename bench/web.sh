#!/usr/bin/env bash
# The browser build beside a bare WebGL2 page (bench/web/bare.html), in headless Chromium on its
# software renderer (bench/web_bench.py). Prints rows of bench.sh's table:
# - the download: every file of the page's folder (index.html, vantrel.js, vantrel.wasm and the
#   preloaded data) compressed with gzip -9 one by one, summed, against 1.5 MB (10^6 bytes);
# - start-up from navigation start to the first frame that shows the menu, beside the bare page's
#   first cleared frame: a fresh browser profile per run (first visit) and the page loaded again
#   in the same browser (warm cache), medians of RUNS runs alternating game and bare page;
# - the median animation-frame interval in the menu and in each view of the demo (`?demo`)
#   beside the bare page's, sampled in the same browser just before and after each demo.
# At 1280x720 and 1920x1080. Builds the page into build-web/ (scripts/build-web.sh) unless a
# folder that holds one is given.
#   bench/web.sh [--quick] [PAGE_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

runs=5
demos=1
if [ "${1:-}" = "--quick" ]; then
  shift
  runs=2
fi

scripts/install-deps.sh --bench >&2
if [ -n "${1:-}" ]; then
  page=$(cd "$1" && pwd)
else
  scripts/build-web.sh >&2
  page="$root/build-web/page"
fi
if [ ! -s "$page/index.html" ]; then
  echo "$(basename "$0"): no page in $page (index.html missing)" >&2
  exit 1
fi

# The compressed size of every file below a folder, summed (bytes).
gzipped_size() {
  local total=0 file
  while IFS= read -r -d '' file; do
    total=$((total + $(gzip -9 -c "$file" | wc -c)))
  done < <(find "$1" -type f -print0)
  echo "$total"
}
echo "Browser download: $(cd "$page" && find . -type f -printf '%P ' | sort)" >&2
game_bytes=$(gzipped_size "$page")
bare_bytes=$(gzipped_size "$root/bench/web")
awk -v g="$game_bytes" -v b="$bare_bytes" 'BEGIN {
  printf "| browser download: the page'"'"'s files, each gzip -9, summed | | %.2f MB | %.1f kB | | 1.5 MB | %s |\n",
    g / 1e6, b / 1e3, (g > 0 && g <= 1.5e6) ? "ok" : "MISSED"
}'

# A run that fails prints its reason and leaves its rows without figures (MISSED).
for size in 1280x720 1920x1080; do
  echo "Browser start-up at $size" >&2
  /usr/bin/python3 bench/web_bench.py startup "$page" bench/web "$size" "$runs"
done
for size in 1280x720 1920x1080; do
  echo "Browser frames at $size (a whole demo)" >&2
  /usr/bin/python3 bench/web_bench.py frames "$page" bench/web "$size" "$demos"
done
