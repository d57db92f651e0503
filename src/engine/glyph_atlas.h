// A font's glyphs 32..125 rasterised into one coverage picture, with what text layout needs of
// each: plain data, made by the rasteriser (font_rasteriser.h) or read from a file
// (glyph_atlas_file.h).
#pragma once

#include <array>
#include <string>

#include "engine/picture.h"

namespace vantrel {

inline constexpr int kFirstGlyphChar = 32;
inline constexpr int kLastGlyphChar = 125;
inline constexpr int kGlyphCount = kLastGlyphChar - kFirstGlyphChar + 1;

// One character's glyph: its place in the atlas, its bitmap's offset from the pen on the
// baseline (y up) and how far it moves the pen. A glyph with nothing to draw (a space) has no
// width or height and still advances.
struct TGlyph {
  int atlasX = 0, atlasY = 0;
  int width = 0, height = 0;
  int left = 0, top = 0;
  int advance = 0;

  friend bool operator==(const TGlyph&, const TGlyph&) = default;
};

struct TGlyphAtlas {
  // The font asked for: face name as the form names it, character height in pixels, weight.
  std::string faceName;
  int charHeight = 0;
  bool bold = false;
  // The font file the glyphs were rasterised from, as the rasteriser found it (for a reader).
  std::string sourceFile;
  // The baseline's distance below the top of the character cell.
  int ascent = 0;
  std::array<TGlyph, kGlyphCount> glyphs{};
  // One byte of coverage a pixel (TPixelLayout::coverage).
  TGLImage image;
};

}  // namespace vantrel
