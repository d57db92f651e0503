// The game's random source: a 32-bit linear congruential generator seeded from the time of day.
#pragma once

#include <cstdint>

#include "game/time_of_day_clock.h"

namespace vantrel {

class TRandomSource {
 public:
  static constexpr std::uint32_t kMultiplier = 134775813u;

  explicit TRandomSource(std::uint32_t seed = 0) : seed_(seed) {}

  // Seed := the clock's milliseconds of the day.
  void Randomize(ITimeOfDayClock& clock) { seed_ = clock.MillisecondsOfDay(); }
  void SetSeed(std::uint32_t seed) { seed_ = seed; }
  std::uint32_t Seed() const { return seed_; }

  // Advances the seed and returns it as a fraction u of 2^32, so 0 <= u < 1.
  double Draw();

 private:
  std::uint32_t seed_;
};

// The integer nearest to 10u, an exact half going up: 0 to 10.
int BoardCoordinate(double u);

// A coordinate of the computer's shot: BoardCoordinate with 0 replaced by 1, so 1 to 10.
int ShotCoordinate(double u);

// Whether 100u lies below the given percentage.
bool PercentBelow(double u, int percent);

}  // namespace vantrel
