// The rasteriser of a build without FreeType and fontconfig (the browser): it makes no glyphs,
// and its fonts come from atlas files only.
#include "engine/font_rasteriser.h"

namespace vantrel {

struct TFontRasteriser::TImpl {
  std::string why = "this build draws only fonts made ahead of time";
};

TFontRasteriser::TFontRasteriser() : impl_(std::make_unique<TImpl>()) {}

TFontRasteriser::~TFontRasteriser() = default;

bool TFontRasteriser::Ok() const {
  return false;
}

const std::string& TFontRasteriser::Why() const {
  return impl_->why;
}

std::string TFontRasteriser::Rasterise(const std::string& faceName, int charHeight, bool bold,
                                       const std::string& /*fontFile*/, TGlyphAtlas& atlas) const {
  atlas.faceName = faceName;
  atlas.charHeight = charHeight;
  atlas.bold = bold;
  return impl_->why;
}

}  // namespace vantrel
