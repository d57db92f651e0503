// The game's random source and the mappings of a draw to coordinates and percentages.
#include "game/random_source.h"

#include <cmath>

namespace vantrel {

double TRandomSource::Draw() {
  seed_ = seed_ * kMultiplier + 1u;  // unsigned: wraps modulo 2^32
  return static_cast<double>(seed_) / 4294967296.0;
}

// With u = seed / 2^32 every product below is exact in a double (at most 39 significant bits),
// so the rounding and the comparisons are decided on the true values.
int BoardCoordinate(double u) {
  return static_cast<int>(std::floor(10.0 * u + 0.5));
}

int ShotCoordinate(double u) {
  const int c = BoardCoordinate(u);
  return c == 0 ? 1 : c;
}

bool PercentBelow(double u, int percent) {
  return 100.0 * u < static_cast<double>(percent);
}

}  // namespace vantrel
