// Sample-to-cell mapping and the colours of the cell codes.
#include "scene/sea_cells.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

int SampleToCell(float v) {
  const float clamped = std::clamp(v, -2.0f, 12.0f);
  // rint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::rint(clamped));
}

glm::vec4 CellColor(TColor c) {
  if ((c & 0x80000000u) != 0) {
    // The only system colour the game uses is the miss code's dark shadow; any other system
    // colour index falls back to it as well rather than reading garbage as RGB.
    return kDarkShadowColor;
  }
  auto channel = [c](int shift) { return static_cast<float>((c >> shift) & 0xFFu) / 255.0f; };
  return {channel(0), channel(8), channel(16), 1.0f};
}

}  // namespace vantrel
