// A small glyph atlas made by hand, for the tests of atlas files that need no rasteriser: three
// glyphs with ink ('A', 'B' and '}'), a blank space and the other characters empty, each
// advancing the pen by its own amount.
#pragma once

#include <string>

#include "engine/glyph_atlas.h"

namespace vantrel::test_support {

inline TGlyphAtlas SmallGlyphAtlas(const std::string& face, int charHeight, bool bold) {
  TGlyphAtlas a;
  a.faceName = face;
  a.charHeight = charHeight;
  a.bold = bold;
  a.sourceFile = "/fonts/small.ttf";
  a.ascent = 6;
  a.image.Layout = TPixelLayout::coverage;
  a.image.Width = 16;
  a.image.Height = 8;
  a.image.Pixels.assign(16 * 8, 0);
  for (int c = kFirstGlyphChar; c <= kLastGlyphChar; ++c) {
    a.glyphs[static_cast<std::size_t>(c - kFirstGlyphChar)].advance = c % 7 + 1;
  }
  // 'A' 3 x 4 at (1, 1), 'B' 2 x 5 at (5, 1), '}' 4 x 2 at (1, 6); coverage counts up from 1.
  const TGlyph inked[] = {{1, 1, 3, 4, 0, 5, 4}, {5, 1, 2, 5, 1, 6, 3}, {1, 6, 4, 2, -1, 2, 5}};
  const char chars[] = {'A', 'B', '}'};
  int value = 1;
  for (int i = 0; i < 3; ++i) {
    const TGlyph& g = inked[i];
    a.glyphs[static_cast<std::size_t>(chars[i] - kFirstGlyphChar)] = g;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        a.image.Pixels[static_cast<std::size_t>((g.atlasY + y) * 16 + g.atlasX + x)] =
            static_cast<std::uint8_t>(value++ * 8);
      }
    }
  }
  return a;
}

}  // namespace vantrel::test_support
