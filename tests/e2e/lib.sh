# Shared helpers of the end-to-end shell tests: a private Xvfb, a staged copy of the game, the
# mouse and keyboard through xdotool, screenshots and pixels through ImageMagick. Every wait polls
# what the screen (or the process) shows, bounded, and names what it waited for on time-out.
set -euo pipefail

GAME_BINARY="$(readlink -f "$1")"
BUILD_DIR="$(dirname "$GAME_BINARY")"
TEST_NAME="$(basename "$0" .sh)"
WORK_DIR="$(mktemp -d /tmp/vantrel-e2e.XXXXXX)"
XVFB_PID=""
WESTON_PID=""
GAME_PID=""
# What start_game sets in the game's environment (start_weston: Wayland instead of X).
GAME_ENV=()

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Keeps the screenshots and the game's standard error in the build tree and says where.
keep_failure_pictures() {
  local keep="$BUILD_DIR/e2e-failures/$TEST_NAME"
  rm -rf "$keep"
  mkdir -p "$keep"
  cp "$WORK_DIR"/*.png "$keep"/ 2>/dev/null || true
  [ -f "$WORK_DIR/game.err" ] && cp "$WORK_DIR/game.err" "$keep"/
  [ -f "$WORK_DIR/weston.log" ] && cp "$WORK_DIR/weston.log" "$keep"/
  echo "Screenshots and the game's standard error kept in $keep" >&2
}

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK_DIR/game.err" ]; then
    echo "--- game's standard error:" >&2
    cat "$WORK_DIR/game.err" >&2
  fi
  keep_failure_pictures
  exit 1
}

# wait_until DESCRIPTION SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_until() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $seconds s waiting for $what"
    if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
      fail "the game ended while waiting for $what"
    fi
    sleep 0.1
  done
}

# Starts Xvfb on a free display at the given size and exports DISPLAY; extra arguments go to
# Xvfb. -noreset: by default the server resets itself when its last client leaves, and a client
# that connects during the reset (the game after a failed window sending its error box, a game
# started again after the first was killed, xdotool between two games) has its connection reset
# and cannot open the display; the busier the machine, the longer that window.
start_xvfb() {
  local width=$1 height=$2
  shift 2
  local fifo="$WORK_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset "$@" 4>"$fifo" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "timed out after 20 s waiting for Xvfb to name its display"
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  SCREEN_W=$width
  SCREEN_H=$height
}

# Starts a Wayland compositor inside the Xvfb of start_xvfb: weston's X11 back end, its window
# over the whole X screen at (0, 0), with a private runtime folder. Games started after it run
# natively on Wayland (DISPLAY unset, WAYLAND_DISPLAY naming weston's socket) and name their
# video driver on standard error; xdotool and the screenshots stay on the X display.
start_weston() {
  export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME=wayland-vantrel
  weston --backend=x11-backend.so --socket="$WAYLAND_SOCKET_NAME" --width="$SCREEN_W" \
    --height="$SCREEN_H" --no-config --idle-time=0 >"$WORK_DIR/weston.log" 2>&1 &
  WESTON_PID=$!
  wait_until "weston's socket" 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME"
  # Seen here: where the game's window maps under the pointer away from the top-left corner,
  # weston 10 now and then sends every later motion as a leave and an entry at (0, 0), which SDL
  # 2.26 takes for the pointer's place. With the pointer parked at the corner, the entry comes at
  # its true place.
  xdotool mousemove 0 0
  GAME_ENV=(-u DISPLAY WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" VANTREL_LOG_VIDEO_DRIVER=1)
}

# Copies the game and its data into the work folder, so that its score.txt is the test's own.
stage_game() {
  mkdir -p "$WORK_DIR/game"
  cp "$GAME_BINARY" "$WORK_DIR/game/vantrel"
  cp -r "$BUILD_DIR/data" "$WORK_DIR/game/data"
}

# Starts the staged game from its folder.
start_game() {
  (cd "$WORK_DIR/game" && exec env "${GAME_ENV[@]}" ./vantrel "$@") >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
}

window_mapped() { xdotool search --onlyvisible --name "Vantrel" >/dev/null 2>&1; }

# The latest screenshot, taken by take_shot.
SHOT=""
take_shot() {
  SHOT="$WORK_DIR/$1.png"
  import -window root "$SHOT"
}

# wait_for_picture DESCRIPTION SECONDS NAME CHECK...: takes screenshot NAME until CHECK (run with
# the picture's path as its last argument) succeeds.
wait_for_picture() {
  local what=$1 seconds=$2 name=$3
  shift 3
  picture_ok() { take_shot "$name" && "$@" "$SHOT"; }
  wait_until "$what" "$seconds" picture_ok "$@"
}

# The menu panel's face colour (the skin's panel centre) far from the buttons.
menu_shown() {
  local face
  face=$(pixel "$WORK_DIR/game/data/GUI/DefaultSkin.bmp" 20 75)
  colour_near "$(pixel "$1" $((SCREEN_W - 100)) 100)" "$face" 10 &&
    colour_near "$(pixel "$1" 100 $((SCREEN_H - 68)))" "$face" 10
}

# The status text in the top-left corner of the battle and placement screens (its light green
# letters) is on the picture.
status_text() { [ "$(count_colour "$1" 0 0 200 130 "112 219 147" 40)" -gt 100 ]; }

# Waits until the game's window is mapped and shows the menu.
wait_for_menu() {
  wait_until "the game's window" 20 window_mapped
  wait_for_picture "the menu" 20 menu menu_shown
}

# wait_for_exit [SECONDS [DESCRIPTION]]: waits (15 s by default) for the game to end and sets
# EXIT_CODE to its exit code (not in a subshell: only this shell can wait for its child).
wait_for_exit() {
  local seconds=${1:-15} what=${2:-the game to end}
  local deadline=$((SECONDS + seconds))
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after $seconds s waiting for $what"
    sleep 0.1
  done
  EXIT_CODE=0
  wait "$GAME_PID" || EXIT_CODE=$?
  GAME_PID=""
}

# The one mapped top-level window smaller than the screen: SDL's message box, which has no
# class for xdotool to find.
message_box() {
  xwininfo -root -children | awk '/^ +0x/ {print $1}' | while read -r id; do
    info=$(xwininfo -id "$id")
    echo "$info" | grep -q "Map State: IsViewable" || continue
    w=$(echo "$info" | sed -nE 's/.*Width: +([0-9]+).*/\1/p')
    h=$(echo "$info" | sed -nE 's/.*Height: +([0-9]+).*/\1/p')
    if [ "$w" -lt "$SCREEN_W" ] || [ "$h" -lt "$SCREEN_H" ]; then
      echo "$id"
      break
    fi
  done
}
box_shown() { [ -n "$(message_box)" ]; }
box_gone() { [ -z "$(message_box)" ]; }

# click_until DESCRIPTION SECONDS X Y CHECK...: clicks pixel (X, Y) until a screenshot passes
# CHECK (run with the picture's path as its last argument). The game's window is mapped before
# the form is laid out and its first frame drawn, so a click that comes first is not a press of
# what the picture will show there.
click_until() {
  local what=$1 seconds=$2 x=$3 y=$4
  shift 4
  clicked_ok() { click "$x" "$y" && sleep 0.5 && take_shot clicked && "$@" "$SHOT"; }
  wait_until "$what" "$seconds" clicked_ok "$@"
}

# Closes the message box with Return, as a player would with the keyboard.
close_message_box() {
  local box
  box=$(message_box)
  [ -n "$box" ] || fail "no message box to close"
  xdotool windowfocus "$box" key Return
  wait_until "the message box to close" 10 box_gone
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

# Prints "WxH" of a PNG file from its header, or "not a PNG".
png_size() {
  python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"
}

click() {
  xdotool mousemove "$1" "$2" click "${3:-1}"
}
