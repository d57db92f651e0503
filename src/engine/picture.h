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

// A new picture id: never 0, never the same twice in a process.
std::uint64_t NewPictureId();

// A picture held in memory, rows from the top, RGBA unless its layout says otherwise. Its id
// stands for these pixels: it is handed out when the picture is made, and whoever changes the
// pixels of a picture that may have been drawn already calls Changed() for a new one. A
// renderer keeps the picture's texture under its id, so a picture made where a freed one lay is
// never taken for it, and a changed one is uploaded again. A copy is the same picture until
// either changes.
struct TGLImage {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::rgba;
  std::vector<std::uint8_t> Pixels;

  std::uint64_t Id() const { return id_; }
  void Changed() { id_ = NewPictureId(); }

 private:
  std::uint64_t id_ = NewPictureId();
};

}  // namespace vantrel
