#!/usr/bin/env bash
# The installation: program, data, menu entry, icon and AppStream metadata in their usual places,
# and both validators satisfied. (The installed game itself plays a whole game in
# test_whole_game.py --installed.)
source "$(dirname "$0")/lib.sh"
prefix="$WORK_DIR/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in games/vantrel share/games/vantrel/data/GUI/DefaultSkin.bmp \
  share/man/man6/vantrel.6.gz \
  share/applications/io.github.vantrel.Vantrel.desktop \
  share/metainfo/io.github.vantrel.Vantrel.metainfo.xml \
  share/icons/hicolor/scalable/apps/io.github.vantrel.Vantrel.svg; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The PNG icons: each a PNG of its folder's size.
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/io.github.vantrel.Vantrel.png"
  [ -f "$png" ] || fail "not installed: the ${size} pixel icon"
  kind=$(png_size "$png")
  [ "$kind" = "${size}x${size}" ] || fail "the ${size} pixel icon is: $kind"
done
[ -x "$prefix/games/vantrel" ] || fail "games/vantrel is not executable"
[ ! -e "$prefix/share/games/vantrel/data/score.txt" ] || fail "a high-score list was installed"
out=$(desktop-file-validate "$prefix/share/applications/io.github.vantrel.Vantrel.desktop" 2>&1) ||
  fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
metainfo="$prefix/share/metainfo/io.github.vantrel.Vantrel.metainfo.xml"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
# Pedantic: only the finding the metadata's own comment explains.
out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
  fail "appstreamcli validate --pedantic: $out"
unexplained=$(printf '%s\n' "$out" | grep -E '^[EWIP]: ' |
  grep -v -e 'cid-contains-uppercase-letter' || true)
[ -z "$unexplained" ] || fail "appstreamcli validate --pedantic finds: $unexplained"
# The release is the project's version.
version=$("$prefix/games/vantrel" --version | cut -d' ' -f2)
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"
grep -q "^Icon=io.github.vantrel.Vantrel$" "$prefix/share/applications/io.github.vantrel.Vantrel.desktop" ||
  fail "the menu entry does not name the installed icon"
# The window's class, which docks match with this entry, is the application's id.
grep -q "^StartupWMClass=io.github.vantrel.Vantrel$" \
  "$prefix/share/applications/io.github.vantrel.Vantrel.desktop" ||
  fail "the menu entry does not name the window's class"
echo "ok"
