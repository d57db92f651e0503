#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes vantrel_<version>_<arch>.deb with its dependencies
# found from the binary, the program in /usr/games and its data where the program finds it.
# Unpacked into a scratch root, the installed game plays its demo from another folder, one whose
# own data/ (a damaged skin picture) it must not read; lintian finds no error in the package.
source "$(dirname "$0")/lib.sh"
version=$("$GAME_BINARY" --version | cut -d' ' -f2)
arch=$(dpkg --print-architecture)
mkdir -p "$WORK_DIR/pkg"
(cd "$WORK_DIR/pkg" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK_DIR/pkg") \
  >"$WORK_DIR/cpack.log" 2>&1 || { cat "$WORK_DIR/cpack.log" >&2; fail "cpack failed"; }
deb="$WORK_DIR/pkg/vantrel_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$WORK_DIR/pkg")"

# Dependencies from the binary's libraries, and the fonts the texts need.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libsdl2 libepoxy0 libpng16-16 libfreetype6 libfontconfig1 fonts-dejavu-core; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "not in section games"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

root="$WORK_DIR/root"
dpkg-deb -x "$deb" "$root"
for f in usr/games/vantrel usr/share/games/vantrel/data/GUI/DefaultSkin.bmp \
  usr/share/man/man6/vantrel.6.gz usr/share/doc/vantrel/copyright \
  usr/share/doc/vantrel/changelog.gz usr/share/applications/io.github.vantrel.Vantrel.desktop \
  usr/share/metainfo/io.github.vantrel.Vantrel.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/io.github.vantrel.Vantrel.svg; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
for size in 48 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/io.github.vantrel.Vantrel.png"
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the package lacks the ${size} pixel icon"
done
[ "$("$root/usr/games/vantrel" --version)" = "vantrel $version" ] || fail "the packaged --version"

# Played from another folder that holds a data/ of its own: a skin picture that cannot be read.
elsewhere="$WORK_DIR/elsewhere"
mkdir -p "$elsewhere/data/GUI"
printf 'not a picture' >"$elsewhere/data/GUI/DefaultSkin.bmp"
# menu_shown compares with the skin the game should be using: the installed one.
mkdir -p "$WORK_DIR/game"
ln -s "$root/usr/share/games/vantrel/data" "$WORK_DIR/game/data"
start_xvfb 1024 768
# At the real pace, as in test_demo.sh: at the tests' faster pace the demo leaves the menu within
# a fraction of a second, often before the first screenshot can see it.
(cd "$elsewhere" && exec env -u HOME XDG_DATA_HOME="$WORK_DIR/xdg" VANTREL_TIME_SCALE= \
  "$root/usr/games/vantrel" --demo) \
  >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
GAME_PID=$!
wait_for_menu
wait_for_picture "the installed demo to start a game" 30 placing status_text
xdotool key Escape
wait_for_exit; code=$EXIT_CODE
[ "$code" -eq 0 ] || fail "Escape ended the installed demo with code $code"
[ ! -s "$WORK_DIR/game.err" ] || fail "the installed game reported: $(cat "$WORK_DIR/game.err")"

# lintian: no error. Its warnings and notes are printed for the README's list.
verdict=$(lintian --fail-on error --display-info "$deb" 2>&1) ||
  fail "lintian finds errors: $verdict"
echo "lintian: ${verdict:-no findings}"
echo "ok"
