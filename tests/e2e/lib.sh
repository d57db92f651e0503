# Shared helpers of the end-to-end tests: a private Xvfb, a staged copy of the game, the mouse
# and keyboard through xdotool, screenshots and pixels through ImageMagick.
set -euo pipefail

GAME_BINARY="$(readlink -f "$1")"
BUILD_DIR="$(dirname "$GAME_BINARY")"
WORK_DIR="$(mktemp -d /tmp/vantrel-e2e.XXXXXX)"
XVFB_PID=""
GAME_PID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK_DIR/game.err" ]; then
    echo "--- game's standard error:" >&2
    cat "$WORK_DIR/game.err" >&2
  fi
  exit 1
}

# Starts Xvfb on a free display at the given size and exports DISPLAY.
start_xvfb() {
  local width=$1 height=$2
  local fifo="$WORK_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 "${width}x${height}x24" -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# Copies the game and its data into the work folder, so that its score.txt is the test's own.
stage_game() {
  mkdir -p "$WORK_DIR/game"
  cp "$GAME_BINARY" "$WORK_DIR/game/vantrel"
  cp -r "$BUILD_DIR/data" "$WORK_DIR/game/data"
}

# Starts the staged game from its folder.
start_game() {
  (cd "$WORK_DIR/game" && exec ./vantrel) >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
}

# Waits until the game's window is mapped and has drawn a few frames.
wait_for_window() {
  local i
  for i in $(seq 1 200); do
    if xdotool search --onlyvisible --name "Vantrel" >/dev/null 2>&1; then
      sleep 1.5
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.1
  done
  fail "no game window after 20 s"
}

# Waits for the game to end and prints its exit code.
wait_for_exit() {
  local i
  for i in $(seq 1 100); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      local code=0
      wait "$GAME_PID" || code=$?
      GAME_PID=""
      echo "$code"
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within 10 s"
}

screenshot() {
  import -window root "$WORK_DIR/$1.png"
  echo "$WORK_DIR/$1.png"
}

# Prints "r g b" of pixel (x, y) of a picture.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}

# True when two "r g b" colours differ by at most the tolerance in every channel.
colour_near() {
  local a=($1) b=($2) tol=${3:-8} i
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ "${d#-}" -le "$tol" ] || return 1
  done
}

# Counts pixels of a rectangle whose colour is within the tolerance of "r g b".
count_colour() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 colour=($6) tol=${7:-8}
  convert "$file" -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- | tail -n +2 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
    awk -v r="${colour[0]}" -v g="${colour[1]}" -v b="${colour[2]}" -v t="$tol" '
      function abs(v) { return v < 0 ? -v : v }
      abs($1 - r) <= t && abs($2 - g) <= t && abs($3 - b) <= t { n++ }
      END { print n + 0 }'
}

click() {
  xdotool mousemove "$1" "$2" click "${3:-1}"
  sleep 0.3
}
