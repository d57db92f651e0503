#!/usr/bin/env bash
# Natively on a Wayland compositor (weston, with the window decorations' plugin that shares
# fontconfig with the game's fonts): the game says it got SDL's Wayland driver, shows the menu as
# on X11 and quits from it; the demo plays to its end and its pictures are those of the X11
# demo; where Wayland cannot give the window its OpenGL context, the game opens on the session's
# X server instead; the player's errors are shown in a box in the game's window, and before the
# window stands by the desktop's dialog programs.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024 768
start_weston
stage_game
wayland_only=("${GAME_ENV[@]}")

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
# The menu as weston shows it is the game's picture, but for the pointer in the top-left corner
# (start_weston puts it there; weston draws it into its picture). Screenshots are taken until it
# is: on a loaded machine one was taken while weston's screen was still changing. As on a
# Wayland desktop, an X server is named too: native Wayland comes first.
menu_as_drawn() {
  DIFFERING=$(differing "$1" "$WORK_DIR/x11-shots/menu.png" 1024x736+0+32)
  [ "$DIFFERING" = "0" ]
}
GAME_ENV=(DISPLAY="$DISPLAY" WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" VANTREL_LOG_VIDEO_DRIVER=1)
start_game
wait_for_picture "the menu on Wayland" 30 menu menu_shown
grep -q "video driver wayland" "$WORK_DIR/game.err" ||
  fail "the game did not run on SDL's Wayland driver"
menu_as_drawn "$SHOT" || wait_for_picture "weston's screen to show the game's menu (it differed \
in $DIFFERING pixels)" 10 menu-settled menu_as_drawn
click 459 482
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Exit in the menu ended the game with code $code"

GAME_ENV=("${wayland_only[@]}")
start_game --demo --screenshots "$WORK_DIR/wayland-shots"
wait_for_exit 300 "the demo on Wayland to finish its game"; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "the demo on Wayland ended with code $code"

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

# The bounding box "WxH+X+Y" of a picture's pixels of colour "r,g,b" (within 2%), in the
# rectangle WxH+X+Y where one is given (the pointer, which weston draws into the picture, has
# pixels of many greys); "0x0+0+0" when there are none.
colour_box() {
  local box
  box=$(convert "$1" -crop "${3:-${SCREEN_W}x${SCREEN_H}+0+0}" -fuzz 2% -fill black \
    +opaque "rgb($2)" -fill white -opaque "rgb($2)" -format '%@' info: 2>/dev/null) || true
  local w h x y cx cy
  IFS='x+' read -r w h x y <<<"$box"
  IFS='x+' read -r _ _ cx cy <<<"${3:-0x0+0+0}"
  [ -n "$w" ] && [ "$w" -gt 0 ] && [ "$w" -lt "$SCREEN_W" ] || { echo "0x0+0+0"; return; }
  echo "${w}x${h}+$((x + cx))+$((y + cy))"
}
# The error box drawn in the game's window: a navy caption bar at least 400 pixels wide over a
# silver panel as wide, with the message's black letters and an "OK" button of light grey on it.
# Sets PANEL to the rectangle below the caption bar.
error_box_shown() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$(colour_box "$1" "0,0,128")"
  [ "$w" -ge 400 ] && [ "$h" -ge 15 ] || return 1
  PANEL="${w}x$((SCREEN_H - y - h))+$x+$((y + h))"
  IFS='x+' read -r w h x y <<<"$PANEL"
  [ "$(count_colour "$1" "$x" "$y" "$w" "$h" "191 191 191" 5)" -gt 10000 ] || return 1
  [ "$(count_colour "$1" "$x" "$y" "$w" "$h" "0 0 0" 60)" -gt 150 ] || return 1
  [ "$(colour_box "$1" "224,224,224" "$PANEL")" != "0x0+0+0" ]
}
error_box_gone() { ! error_box_shown "$1"; }

# On Wayland the player's errors are drawn in the game's own window, no other program needed
# (none is on the PATH): the missing skin (reported once the window stands, before the menu),
# then the high scores that cannot be read (score.txt is a folder), each dismissed, the first
# with Return and the second with a click on OK. The game plays on after both.
# The games on the X server took the X keyboard focus, which went nowhere when they ended; the
# keys must reach weston's window (a desktop's window manager would see to that).
xdotool search --class "^Weston Compositor$" windowfocus
rm "$WORK_DIR/game/data/GUI/DefaultSkin.bmp"
rm -f "$WORK_DIR/game/score.txt"
mkdir "$WORK_DIR/game/score.txt"
GAME_ENV=("${wayland_only[@]}" PATH="/nonexistent")
start_game
wait_for_picture "the missing skin in the game's window" 30 error-box error_box_shown
grep -q "^Vantrel: Could not open file: data/GUI" "$WORK_DIR/game.err" ||
  fail "the missing skin was not reported on standard error"
# A click beside the box first: weston gives the keyboard to the window clicked (a new window
# gets it too, but on a loaded machine not always before the key), and the box ignores it.
click 20 $((SCREEN_H - 20))
sleep 0.5
take_shot "clicked-beside"
error_box_shown "$SHOT" || fail "a click beside the box dismissed it"
# A key sent before weston has given the window the keyboard goes nowhere (seen on a loaded
# machine): Return again, the focus asked for again, while the box stays. A Return too many
# reaches the menu, where it only shows the keyboard's focus on New Game.
return_dismisses() {
  xdotool search --class "^Weston Compositor$" windowfocus 2>/dev/null || true
  xdotool key Return && sleep 1 && take_shot after-return && error_box_gone "$SHOT"
}
wait_until "the box to go after Return" 20 return_dismisses
click_until "the high scores' error in the game's window" 20 459 409 error_box_shown
# The pointer away from the box, which weston draws into the picture in many greys.
xdotool mousemove $((SCREEN_W - 10)) 10
wait_for_picture "the box with the pointer away" 10 pointer-away error_box_shown
IFS='x+' read -r w h x y <<<"$(colour_box "$SHOT" "224,224,224" "$PANEL")"
click $((x + w / 2)) $((y + h / 2))
wait_for_picture "the box to go after a click on OK" 10 after-ok error_box_gone
click_until "the placement screen after both reports" 20 459 334 status_text
reports=$(grep "^Vantrel: " "$WORK_DIR/game.err" | grep -vc "^Vantrel: video driver" || true)
[ "$reports" -eq 2 ] || fail "$reports reports on standard error, not 2"
xdotool key Escape
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Escape ended the game with code $code after the reports"

# Before a window stands (there is no display 7 to open it on) the desktop's dialog programs
# show the error. A zenity that GTK ended with 1 for want of a display showed nothing: kdialog
# comes next, given the message as one argument, with no shell between.
mkdir -p "$WORK_DIR/bin"
printf '#!/bin/sh\necho "Gtk-WARNING **: cannot open display: " >&2\nexit 1\n' \
  >"$WORK_DIR/bin/zenity"
cat >"$WORK_DIR/bin/kdialog" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$WORK_DIR/kdialog.args"
EOF
chmod +x "$WORK_DIR/bin/zenity" "$WORK_DIR/bin/kdialog"
GAME_ENV=("${wayland_only[@]}" PATH="$WORK_DIR/bin:$PATH")
start_game --display=7
wait_for_exit 30 "the game to end without its display"; code=$EXIT_CODE
[ "$code" -eq 1 ] || fail "the game without its display ended with code $code"
message=$(sed -n 's/^Vantrel: \(There is no display 7.*\)$/\1/p' "$WORK_DIR/game.err")
[ -n "$message" ] || fail "the missing display was not reported on standard error"
[ -s "$WORK_DIR/kdialog.args" ] || fail "kdialog was not run after zenity could not open a display"
printf -- '--title\nVantrel\n--error\n%s\n' "$message" >"$WORK_DIR/expected.args"
cmp -s "$WORK_DIR/kdialog.args" "$WORK_DIR/expected.args" ||
  fail "kdialog was given: $(cat "$WORK_DIR/kdialog.args")"
echo "ok"
