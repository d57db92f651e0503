# shellcheck shell=bash disable=SC2154
# Sourced by the bench scripts after bench/xvfb.sh (for $scratch): start-up runs with the first
# frame probe preloaded, and medians. PROBE_BUILD is the build folder that holds the programs and
# libvantrel_probe.so. The display is whatever the environment names (DISPLAY or WAYLAND_DISPLAY).

# One run of a program with the probe: "startup_ms peak_rss_kb". WAIT is "menu" (the game: the
# first presented frame that shows the menu) or "first" (the bare program: its first frame).
# CACHE is the folder that holds the game's cache folder and the driver's shader cache: a warm
# start finds them filled by the runs before; a cold one is given an empty one.
probe_run() {
  local program=$1 wait=$2 cache=$3 out="$scratch/probe"
  rm -f "$out"
  (cd "$PROBE_BUILD" && XDG_CACHE_HOME="$cache" MESA_SHADER_CACHE_DIR="$cache/mesa" \
    VANTREL_PROBE_OUT="$out" VANTREL_PROBE_SECONDS=1 VANTREL_PROBE_WAIT="$wait" \
    LD_PRELOAD="$PROBE_BUILD/libvantrel_probe.so" VANTREL_PROBE_T0="$(date +%s%N)" \
    timeout 60 "$program" >/dev/null 2>&1) || true
  if [ -s "$out" ]; then cat "$out"; else echo "nan nan"; fi
}

# A cold run: the first start after an install, with empty caches.
cold_run() {
  local cache="$scratch/cold-cache"
  rm -rf "$cache"
  mkdir -p "$cache"
  probe_run "$1" "$2" "$cache"
  rm -rf "$cache"
}

median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# RUNS warm and cold starts of the game (to its menu) and of the bare program (to its first
# frame), alternating, into "$scratch/{game,bare,game_cold,bare_cold}_runs". The warm ones share
# one cache folder, filled by a first start of each that is not counted.
startup_runs() {
  local warm="$scratch/warm-cache" kind
  rm -rf "$warm"
  mkdir -p "$warm"
  probe_run ./vantrel menu "$warm" >/dev/null
  probe_run ./vantrel_bare first "$warm" >/dev/null
  for kind in game bare game_cold bare_cold; do : >"$scratch/${kind}_runs"; done
  for _ in $(seq "$1"); do
    probe_run ./vantrel menu "$warm" >>"$scratch/game_runs"
    probe_run ./vantrel_bare first "$warm" >>"$scratch/bare_runs"
    cold_run ./vantrel menu >>"$scratch/game_cold_runs"
    cold_run ./vantrel_bare first >>"$scratch/bare_cold_runs"
  done
}
