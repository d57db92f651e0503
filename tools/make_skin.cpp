// Draws the controls' skin picture (panel and button frames) and writes it as a 24-bit BMP.
//
// Usage: make_skin [output.bmp]   (default data/GUI/DefaultSkin.bmp)
//
// Each frame is drawn whole, as it should look; the skin components cut their nine elements
// out of it. The borders are drawn so that every row of a top or bottom element and every
// column of a left or right element is one colour along the strip, and the faces are plain:
// repeated elements then meet without a seam. A border is 3 pixels wide; the border elements
// are wider than that (4 or 5 pixels), and their extra pixels show the face.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <glm/glm.hpp>
#include <string>

#include "engine/bmp_image.h"

namespace {

using vantrel::TGLImage;
using TRgb = glm::ivec3;

constexpr int kSize = 128;

// Navy and pale-sea palette. The faces are light so that black captions read at a glance.
constexpr TRgb kBackground{30, 48, 84};
constexpr TRgb kNavy{20, 36, 72};

struct TFrameStyle {
  TRgb Face;
  // Rings 1 and 2 of the border (ring 0 is the navy outline), on the lit side (top, left)
  // and on the shaded side (bottom, right).
  TRgb LitOuter, LitInner;
  TRgb ShadeOuter, ShadeInner;
  // Ring 3 on the top side only: a sheen under the top border of a raised button, the face's
  // own shadow under it on a pressed one.
  TRgb TopInset;
};

constexpr TFrameStyle kPanel{{198, 214, 228}, {126, 156, 194}, {236, 243, 250},
                             {34, 58, 100},   {150, 172, 198}, {198, 214, 228}};
constexpr TFrameStyle kButtonUp{{222, 231, 241}, {255, 255, 255}, {244, 248, 252},
                                {64, 90, 132},   {150, 170, 198}, {238, 243, 250}};
constexpr TFrameStyle kButtonDown{{170, 188, 208}, {70, 92, 128},   {124, 146, 176},
                                  {214, 226, 238}, {190, 204, 222}, {146, 164, 188}};

void Put(TGLImage& image, int x, int y, TRgb c) {
  std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((y * image.Width + x) * 4)];
  p[0] = static_cast<std::uint8_t>(c.r);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.b);
  p[3] = 255;
}

// A bevelled frame over [x0, x1) x [y0, y1).
void DrawFrame(TGLImage& image, int x0, int y0, int x1, int y1, const TFrameStyle& s) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const int left = x - x0, right = x1 - 1 - x, top = y - y0, bottom = y1 - 1 - y;
      const int ring = std::min(std::min(left, right), std::min(top, bottom));
      // Top and left are lit; in the two mixed corners the diagonal splits them.
      const bool litSide = std::min(top, left) <= std::min(bottom, right);
      TRgb c = s.Face;
      if (ring == 0) {
        c = kNavy;
      } else if (ring == 1) {
        c = litSide ? s.LitOuter : s.ShadeOuter;
      } else if (ring == 2) {
        c = litSide ? s.LitInner : s.ShadeInner;
      } else if (ring == 3 && top == 3) {
        c = s.TopInset;
      }
      Put(image, x, y, c);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "data/GUI/DefaultSkin.bmp";
  TGLImage image;
  image.Width = kSize;
  image.Height = kSize;
  image.Pixels.resize(static_cast<std::size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) Put(image, x, y, kBackground);
  }
  // Where the skin components look for them: "panel" within (8,62)-(43,97), "button_up"
  // within (41,31)-(57,49), "button_down" within (58,31)-(74,49).
  DrawFrame(image, 8, 62, 43, 97, kPanel);
  DrawFrame(image, 41, 31, 57, 49, kButtonUp);
  DrawFrame(image, 58, 31, 74, 49, kButtonDown);

  const std::vector<std::uint8_t> bytes = vantrel::EncodeBmp24(image);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_skin: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
