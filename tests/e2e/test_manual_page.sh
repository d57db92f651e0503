#!/usr/bin/env bash
# The manual page vantrel(6): groff renders it with every warning turned into a failure, `man -l`
# shows it, it carries the program's version, and every option of --help is described in it.
source "$(dirname "$0")/lib.sh"
page="$BUILD_DIR/vantrel.6"
[ -f "$page" ] || fail "no manual page at $page"
out=$(groff -ww -z -man -Tutf8 "$page" 2>&1) || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warns: $out"
[ -f "$BUILD_DIR/vantrel.6.gz" ] || fail "no compressed manual page to install"
cmp -s "$page" <(gzip -dc "$BUILD_DIR/vantrel.6.gz") || fail "vantrel.6.gz is not vantrel.6"

shown=$(MANWIDTH=100 man -l "$page" 2>&1) || fail "man -l failed: $shown"
for section in NAME SYNOPSIS OPTIONS "HOW TO PLAY" FILES "EXIT STATUS"; do
  grep -q "^$section" <<<"$shown" || fail "the page has no $section section"
done
version=$("$GAME_BINARY" --version | cut -d' ' -f2)
[ -n "$version" ] || fail "--version printed no version"
head -n1 <<<"$shown" | grep -q . || fail "the page has no header"
grep -q "Vantrel $version" <<<"$shown" || fail "the page does not carry version $version"
grep -q "score.txt" <<<"$shown" || fail "the page does not say where the high-score list lives"
# Every option the program knows is in the page's list of options.
options=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$shown")
for option in $("$GAME_BINARY" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$options" || fail "the page does not describe $option"
done
# Every option with a value is shown in its --name=VALUE form.
for option in --window --display --screenshots --cell-pixels; do
  grep -q -- "^ *$option\[\?=" <<<"$options" || fail "the page does not show $option="
done
# The environment the game and SDL read.
environment=$(sed -n '/^ENVIRONMENT/,/^FILES/p' <<<"$shown")
for variable in DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS XDG_DATA_HOME \
  XDG_CACHE_HOME VANTREL_TIME_SCALE VANTREL_UNPACED; do
  grep -q "^ *$variable" <<<"$environment" || fail "ENVIRONMENT does not name $variable"
done
echo "ok"
