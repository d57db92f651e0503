// Pictures held in memory and how their pixels are laid out: what the scene, the fonts, the skin
// and the BMP reader share, and what the draw data points the backend at.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel {

// How a picture's pixels are laid out in memory, rows from the top.
enum class TPixelLayout {
  rgba,      // four bytes a pixel: red, green, blue, alpha
  coverage,  // one byte a pixel: the alpha of a white pixel, as glyphs are drawn
};

inline constexpr int BytesPerPixel(TPixelLayout layout) {
  return layout == TPixelLayout::coverage ? 1 : 4;
}

// A picture held in memory, rows from the top, RGBA unless its layout says otherwise. Version
// changes whenever the pixels do, so that a renderer uploads it again only then.
struct TGLImage {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::rgba;
  std::vector<std::uint8_t> Pixels;
  std::uint32_t Version = 0;
};

}  // namespace vantrel
