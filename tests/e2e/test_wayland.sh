#!/usr/bin/env bash
# Natively on a Wayland compositor (weston, with the window decorations' plugin that shares
# fontconfig with the game's fonts): the game says it got SDL's Wayland driver, shows the menu as
# on X11 and quits from it; the demo plays to its end and its pictures are those of the X11
# demo; where Wayland cannot give the window its OpenGL context, the game opens on the session's
# X server instead.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
start_weston
stage_game

# The menu as weston shows it, with the pointer in the top-left corner (start_weston puts it
# there; weston draws it into its picture). As on a Wayland desktop, an X server is named too:
# native Wayland comes first.
wayland_only=("${GAME_ENV[@]}")
GAME_ENV=(DISPLAY="$DISPLAY" WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" VANTREL_LOG_VIDEO_DRIVER=1)
start_game
wait_for_picture "the menu on Wayland" 30 menu menu_shown
grep -q "video driver wayland" "$WORK_DIR/game.err" ||
  fail "the game did not run on SDL's Wayland driver"
cp "$SHOT" "$WORK_DIR/menu-on-screen.png"
click 459 482
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Exit in the menu ended the game with code $code"

GAME_ENV=("${wayland_only[@]}")
start_game --demo --screenshots "$WORK_DIR/wayland-shots"
wait_for_exit 300 "the demo on Wayland to finish its game"; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "the demo on Wayland ended with code $code"
GAME_ENV=(-u WAYLAND_DISPLAY)
start_game --demo --screenshots "$WORK_DIR/x11-shots"
wait_for_exit 300 "the demo on X11 to finish its game"; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "the demo on X11 ended with code $code"

# Pixels that differ by more than 1% of full scale in the rectangle WxH+X+Y of two pictures
# (compare's exit code says only whether any do).
differing() {
  local count
  convert "$1" -crop "$3" +repage "$WORK_DIR/a.png"
  convert "$2" -crop "$3" +repage "$WORK_DIR/b.png"
  count=$(compare -metric AE -fuzz 1% "$WORK_DIR/a.png" "$WORK_DIR/b.png" null: 2>&1) || true
  rm "$WORK_DIR/a.png" "$WORK_DIR/b.png"
  echo "${count%% *}"
}
# Both demos draw with the same renderer into the same size of back buffer: the menu is the same
# picture. The games are played at random, so of the others only what does not depend on the
# fleets is compared: the bottom panel, and the backdrop beside the title and the status text.
for name in menu placement battle game-over; do
  [ -f "$WORK_DIR/wayland-shots/$name.png" ] || fail "no $name.png from the demo on Wayland"
  size=$(identify -format '%wx%h' "$WORK_DIR/wayland-shots/$name.png")
  [ "$size" = "1024x768" ] || fail "$name.png on Wayland is $size"
  for area in 1024x88+0+680 300x130+724+0; do
    n=$(differing "$WORK_DIR/wayland-shots/$name.png" "$WORK_DIR/x11-shots/$name.png" "$area")
    [ "$n" = "0" ] || fail "$name.png: $n pixels of $area differ between Wayland and X11"
  done
done
n=$(differing "$WORK_DIR/wayland-shots/menu.png" "$WORK_DIR/x11-shots/menu.png" 1024x768+0+0)
[ "$n" = "0" ] || fail "menu.png: $n pixels differ between Wayland and X11"
# What weston showed is the game's picture, but for the pointer in the top-left corner.
n=$(differing "$WORK_DIR/menu-on-screen.png" "$WORK_DIR/x11-shots/menu.png" 1024x736+0+32)
[ "$n" -eq 0 ] || fail "the menu on weston's screen differs from the game's picture in $n pixels"
red=$(count_colour "$WORK_DIR/wayland-shots/game-over.png" 312 384 400 110 "255 0 0" 60)
[ "$red" -gt 300 ] || fail "game-over.png on Wayland shows no \"Game Over\" text ($red red pixels)"

# EGL without a driver (no vendor library to load): no OpenGL context on Wayland, while X11's
# GLX still has one. The game says so and opens on the X server.
GAME_ENV=(DISPLAY="$DISPLAY" WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" VANTREL_LOG_VIDEO_DRIVER=1
  __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json)
start_game
wait_for_menu
grep -q "the wayland video driver failed" "$WORK_DIR/game.err" ||
  fail "the failure on Wayland was not reported"
grep -q "video driver x11" "$WORK_DIR/game.err" || fail "the game did not fall back to X11"
xdotool key Escape
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Escape ended the game on X11 with code $code"

# The missing skin reported on Wayland where zenity fails (SDL's box there is zenity's): kdialog
# shows it, the message given as one argument, with no shell between. Then the game plays on.
mkdir -p "$WORK_DIR/bin"
printf '#!/bin/sh\nexit 255\n' >"$WORK_DIR/bin/zenity"
cat >"$WORK_DIR/bin/kdialog" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$WORK_DIR/kdialog.args"
EOF
chmod +x "$WORK_DIR/bin/zenity" "$WORK_DIR/bin/kdialog"
rm "$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
GAME_ENV=("${wayland_only[@]}" PATH="$WORK_DIR/bin:$PATH")
start_game
wait_until "kdialog" 30 test -s "$WORK_DIR/kdialog.args"
message=$(sed -n 's/^Vantrel: \(Could not open file: .*\)$/\1/p' "$WORK_DIR/game.err")
[ -n "$message" ] || fail "the missing skin was not reported on standard error"
printf -- '--title\nVantrel\n--error\n%s\n' "$message" >"$WORK_DIR/expected.args"
cmp -s "$WORK_DIR/kdialog.args" "$WORK_DIR/expected.args" ||
  fail "kdialog was given: $(cat "$WORK_DIR/kdialog.args")"
click_until "the placement screen after the report" 20 459 334 status_text
echo "ok"
