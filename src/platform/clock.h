// Time sources: a monotonic clock for frames and the time of day for seeding, both injectable.
#pragma once

#include <cstdint>

namespace vantrel {

// Seconds from an arbitrary start, never going back.
class IMonotonicClock {
 public:
  virtual ~IMonotonicClock() = default;
  virtual double Seconds() = 0;
};

// The time of day in milliseconds since midnight, UTC.
class ITimeOfDayClock {
 public:
  virtual ~ITimeOfDayClock() = default;
  virtual std::uint32_t MillisecondsOfDay() = 0;
  // Blocks until MillisecondsOfDay() may give a new reading, without spinning a core.
  virtual void WaitForNextReading() = 0;
};

class TSystemMonotonicClock final : public IMonotonicClock {
 public:
  double Seconds() override;
};

class TSystemTimeOfDayClock final : public ITimeOfDayClock {
 public:
  std::uint32_t MillisecondsOfDay() override;
  void WaitForNextReading() override;
};

}  // namespace vantrel
