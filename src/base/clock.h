// The frame clock's time source: monotonic seconds, injectable so that tests can step it.
#pragma once

namespace vantrel {

// Seconds from an arbitrary start, never going back.
class IMonotonicClock {
 public:
  virtual ~IMonotonicClock() = default;
  virtual double Seconds() = 0;
};

class TSystemMonotonicClock final : public IMonotonicClock {
 public:
  double Seconds() override;
};

}  // namespace vantrel
