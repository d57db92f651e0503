// The system's time of day in milliseconds, which seeds the random source.
#include "game/time_of_day_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace vantrel {
namespace {

std::int64_t MillisecondsOfDayNow() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms % 86'400'000;
}

TEST(TimeOfDayClock, ReadsTheMillisecondOfTheDayInUtc) {
  TSystemTimeOfDayClock clock;
  const std::int64_t before = MillisecondsOfDayNow();
  const std::int64_t reading = clock.MillisecondsOfDay();
  const std::int64_t after = MillisecondsOfDayNow();
  EXPECT_LT(reading, 86'400'000);
  // Around midnight the day wraps between the readings.
  if (after >= before) {
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
  }
}

TEST(TimeOfDayClock, WaitingGivesTheNextMillisecondSoon) {
  TSystemTimeOfDayClock clock;
  for (int i = 0; i < 5; ++i) {
    const std::uint32_t first = clock.MillisecondsOfDay();
    clock.WaitForNextReading();
    const std::uint32_t next = clock.MillisecondsOfDay();
    EXPECT_NE(next, first);
    // A few milliseconds at most on a busy machine, unless the day wrapped.
    if (next > first) {
      EXPECT_LT(next - first, 50u);
    }
  }
}

}  // namespace
}  // namespace vantrel
