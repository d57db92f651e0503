#!/usr/bin/env bash
# The installation: program, data, menu entry, icon and AppStream metadata in their usual places,
# and both validators satisfied. (The installed game itself plays a whole game in
# test_whole_game.py --installed.)
source "$(dirname "$0")/lib.sh"
prefix="$WORK_DIR/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/vantrel share/vantrel/data/GUI/DefaultSkin.bmp \
  share/applications/io.github.vantrel.Vantrel.desktop \
  share/metainfo/io.github.vantrel.Vantrel.metainfo.xml \
  share/icons/hicolor/scalable/apps/vantrel.svg; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/vantrel" ] || fail "bin/vantrel is not executable"
[ ! -e "$prefix/share/vantrel/data/score.txt" ] || fail "a high-score list was installed"
out=$(desktop-file-validate "$prefix/share/applications/io.github.vantrel.Vantrel.desktop" 2>&1) ||
  fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
out=$(appstreamcli validate --no-net "$prefix/share/metainfo/io.github.vantrel.Vantrel.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -q "^Icon=vantrel$" "$prefix/share/applications/io.github.vantrel.Vantrel.desktop" ||
  fail "the menu entry does not name the installed icon"
echo "ok"
