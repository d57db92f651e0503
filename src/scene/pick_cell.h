// Turning a picked point of a sea's own frame into a cell, for any value a pick may give.
#pragma once

#include <cstdint>

namespace vantrel {

// Rounds to the nearest integer, halves to even (2.5 gives 2, 3.5 gives 4). Values far outside
// the seas (a far-plane point, infinity) and NaN give a cell far off the grids that every rule
// refuses; the result never overflows.
std::int32_t PickCoordinateToCell(double v);

}  // namespace vantrel
