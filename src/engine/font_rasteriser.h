// Glyph atlases rasterised from font files. On the desktop that is FreeType, with the face looked
// up through fontconfig (font_rasteriser.cpp); a build without either (the browser) links
// no_font_rasteriser.cpp instead, whose rasteriser makes nothing and says why, and takes its
// fonts from atlas files only (glyph_atlas_file.h). This header names neither library.
#pragma once

#include <memory>
#include <string>

#include "engine/glyph_atlas.h"

namespace vantrel {

// Why a font could not be rasterised when no font file was found for its face at all.
inline constexpr const char* kNoFontFile = "no font file was found";

// Holding one keeps the font libraries loaded, from their first use (once for every font made
// while it lives), and letting it go unloads them (see TFontLibraries).
class TFontRasteriser {
 public:
  TFontRasteriser();
  ~TFontRasteriser();
  TFontRasteriser(const TFontRasteriser&) = delete;
  TFontRasteriser& operator=(const TFontRasteriser&) = delete;

  // False when this build or this machine cannot rasterise fonts; Why says why. (Loads the
  // libraries.)
  bool Ok() const;
  const std::string& Why() const;

  // Rasterises glyphs 32..125 of `faceName` (bold or not) with a character cell of `charHeight`
  // pixels into `atlas`: from `fontFile` where one is given, otherwise from the file fontconfig
  // matches, falling back to the plain sans-serif where the named face is missing. Returns why
  // no glyphs were made, empty when they were; `atlas.sourceFile` is the font file used.
  std::string Rasterise(const std::string& faceName, int charHeight, bool bold,
                        const std::string& fontFile, TGlyphAtlas& atlas) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vantrel
