// The one fake of each clock the code reads: the frame clock, which a test sets or steps, and the
// time of day, which gives fixed or scripted readings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "game/time_of_day_clock.h"

namespace vantrel::test_support {

// Reads `now`, which the test sets or steps.
class TFakeFrameClock final : public IMonotonicClock {
 public:
  double Seconds() override { return now; }
  double now = 100.0;
};

// Reads `ms` until the caller waits for the next reading (or, with `readsPerReading` above zero,
// until it has been read that many times); then moves to the next reading of the script, and
// past the script's end counts up by one. Without a script every wait counts up by one.
class TFakeTimeOfDay final : public ITimeOfDayClock {
 public:
  TFakeTimeOfDay() = default;
  explicit TFakeTimeOfDay(std::vector<std::uint32_t> script, int readsPerReading = 0)
      : script_(std::move(script)), readsPerReading_(readsPerReading) {
    if (!script_.empty()) ms = script_[0];
    next_ = 1;
  }

  std::uint32_t MillisecondsOfDay() override {
    if (readsPerReading_ > 0 && readsOfCurrent_ == readsPerReading_) Advance();
    ++readsOfCurrent_;
    ++reads;
    return ms;
  }
  void WaitForNextReading() override {
    ++waits;
    Advance();
    if (onWait) onWait();
  }

  std::uint32_t ms = 12345678;
  int reads = 0;
  int waits = 0;
  // Runs on every wait, for instance to let frame time pass meanwhile.
  std::function<void()> onWait;

 private:
  void Advance() {
    ms = next_ < script_.size() ? script_[next_] : ms + 1;
    ++next_;
    readsOfCurrent_ = 0;
  }

  std::vector<std::uint32_t> script_;
  int readsPerReading_ = 0;
  int readsOfCurrent_ = 0;
  std::size_t next_ = 0;
};

}  // namespace vantrel::test_support
