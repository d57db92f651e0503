// From a sea surface's sample points to cells, and from cell codes to drawn colours.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>

#include "game/cell_codes.h"
#include "game/player_state.h"

namespace vantrel {

// The RGB of the miss code's system colour (the dark 3-D shadow): a dark grey.
inline constexpr glm::vec4 kDarkShadowColor{64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f};

// A sample coordinate to a cell index: clamped to the grid's span in that direction (lo..hi),
// rounded to the nearest integer with halves to even (rint, in the default rounding mode).
// Inline, and clamped with max and min rather than std::clamp (which compiles to branches): it
// runs for every sample of a sea on every rebuild.
inline int SampleToCell(float v, int lo, int hi) {
  return static_cast<int>(
      std::rint(std::min(std::max(v, static_cast<float>(lo)), static_cast<float>(hi))));
}

// Every byte value over 255, worked out once: a sea rebuild converts thousands of colours and a
// division each would cost more than all the rest of a sample.
inline constexpr std::array<float, 256> kByteToUnit = [] {
  std::array<float, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
  return t;
}();

// A cell code to red, green, blue, alpha in 0..1; system colours are looked up first.
inline glm::vec4 CellColor(TColor c) {
  // The only system colour the game uses is the miss code's dark shadow; any other system
  // colour index falls back to it as well rather than reading its bits as RGB.
  if ((c & 0x80000000u) != 0) return kDarkShadowColor;
  return {kByteToUnit[c & 0xFFu], kByteToUnit[(c >> 8) & 0xFFu], kByteToUnit[(c >> 16) & 0xFFu],
          1.0f};
}

// The colour a sea shows at sample point (x, y) of its own frame.
inline glm::vec4 SampleColor(const TGrid& grid, float x, float y) {
  return CellColor(grid[SampleToCell(x, TGrid::kMinX, TGrid::kMaxX)]
                       [SampleToCell(y, TGrid::kMinY, TGrid::kMaxY)]);
}

}  // namespace vantrel
