// The system's time of day in milliseconds, which seeds the random source.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "game/time_of_day_clock.h"

namespace vantrel {
namespace {

std::int64_t MillisecondsOfDayNow() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms % 86'400'000;
}

// Sets TZ for the life of the object, so that a reading in local time would differ from UTC.
class TTimeZone {
 public:
  explicit TTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(TimeOfDayClock, ReadsTheMillisecondOfTheDayInUtc) {
  const TTimeZone zone("XST-5:30");  // five and a half hours east of UTC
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

TEST(TimeOfDayClock, WaitingGivesAnotherMillisecond) {
  TSystemTimeOfDayClock clock;
  for (int i = 0; i < 5; ++i) {
    const std::uint32_t first = clock.MillisecondsOfDay();
    clock.WaitForNextReading();
    const std::uint32_t next = clock.MillisecondsOfDay();
    EXPECT_NE(next, first);
  }
}

}  // namespace
}  // namespace vantrel
