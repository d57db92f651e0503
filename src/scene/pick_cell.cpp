// Safe rounding of picked coordinates to cell indices.
#include "scene/pick_cell.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
// Far outside every grid, yet far from the limits of the integer type, so that rules may add
// small offsets to it without overflow.
constexpr double kFarOff = 1.0e6;
}  // namespace

std::int32_t PickCoordinateToCell(double v) {
  if (std::isnan(v)) return static_cast<std::int32_t>(-kFarOff);
  const double clamped = std::clamp(v, -kFarOff, kFarOff);
  return static_cast<std::int32_t>(std::nearbyint(clamped));
}

}  // namespace vantrel
