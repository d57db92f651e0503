// The frame clock: runs frames back to back and reports the time since the last one.
#pragma once

#include <functional>
#include <vector>

#include "base/clock.h"

namespace vantrel {

class IErrorReport;

// Each Progress() is one frame: the subscribers (per-frame effects) advance first, then
// OnProgress runs with the seconds since the previous frame. Time spent disabled is not counted:
// re-enabling restarts the measurement from that moment. A failure (exception) inside a frame is
// reported and switches the clock off.
class TGLCadencer {
 public:
  using TProgressEvent = std::function<void(double deltaTime, double newTime)>;

  TGLCadencer(IMonotonicClock& clock, IErrorReport& errors) : clock_(clock), errors_(errors) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TProgressEvent OnProgress;
  // Advanced before OnProgress in every frame.
  std::vector<std::function<void(double deltaTime)>> Subscribers;

  // Runs one frame if enabled. Returns false when the clock is (or has just been) switched off.
  bool Progress();

  // Seconds of enabled time since the first frame.
  double CurrentTime() const { return currentTime_; }

 private:
  IMonotonicClock& clock_;
  IErrorReport& errors_;
  bool enabled_ = false;
  bool started_ = false;
  double lastReading_ = 0.0;
  double currentTime_ = 0.0;
};

}  // namespace vantrel
