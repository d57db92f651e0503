// The time of day that seeds the random source, injectable so that tests can fix it.
#pragma once

#include <cstdint>

namespace vantrel {

// Milliseconds since midnight, UTC: ((hour * 60 + minute) * 60 + second) * 1000 + millisecond.
class ITimeOfDayClock {
 public:
  virtual ~ITimeOfDayClock() = default;
  virtual std::uint32_t MillisecondsOfDay() = 0;
  // Blocks until MillisecondsOfDay() may give a new reading, without spinning a core.
  virtual void WaitForNextReading() = 0;
};

class TSystemTimeOfDayClock final : public ITimeOfDayClock {
 public:
  std::uint32_t MillisecondsOfDay() override;
  void WaitForNextReading() override;
};

}  // namespace vantrel
