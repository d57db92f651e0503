# Sourced by the bench scripts: a scratch folder and an Xvfb server of their own on a display
# number the server picks itself, both taken down when the script exits. A script that starts
# other processes names them in $extra_pids so that they are stopped too.
scratch=$(mktemp -d)
xvfb_pid=""
extra_pids=""
cleanup() {
  for pid in $extra_pids $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Starts Xvfb at WxH and sets DISPLAY. -noreset: the server stays up between the programs run
# one after another on it; by default it resets itself when its last client leaves, and a program
# starting during that reset cannot open the display.
start_xvfb() {
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
  done
  [ -s "$scratch/display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$scratch/display")"
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
