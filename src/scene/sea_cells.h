// From a sea surface's sample points to cells, and from cell codes to drawn colours.
#pragma once

#include <glm/glm.hpp>

#include "game/cell_codes.h"
#include "game/player_state.h"

namespace vantrel {

// The RGB of the miss code's system colour (the dark 3-D shadow): a dark grey.
inline constexpr glm::vec4 kDarkShadowColor{64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f};

// A sample coordinate to a cell index: clamped to -2..12, rounded to the nearest integer with
// halves to even.
int SampleToCell(float v);

// A cell code to red, green, blue, alpha in 0..1; system colours are looked up first.
glm::vec4 CellColor(TColor c);

// The colour a sea shows at sample point (x, y) of its own frame.
inline glm::vec4 SampleColor(const TGrid& grid, float x, float y) {
  return CellColor(grid[SampleToCell(x)][SampleToCell(y)]);
}

}  // namespace vantrel
