// A frame clock that runs a chosen number of times faster than another, so that a whole game
// can be played in a fraction of its real time (end-to-end tests, the demo's pictures, soaks).
#pragma once

#include "base/clock.h"

namespace vantrel {

// Reads the underlying clock and stretches the time passed since construction by `scale`:
// every delta the frame clock hands out is `scale` times the real one, so per-frame rules see
// more time per frame, never more frames.
class TScaledClock final : public IMonotonicClock {
 public:
  TScaledClock(IMonotonicClock& base, double scale)
      : base_(base), scale_(scale), origin_(base.Seconds()) {}

  double Seconds() override { return origin_ + (base_.Seconds() - origin_) * scale_; }
  double Scale() const { return scale_; }

 private:
  IMonotonicClock& base_;
  double scale_;
  double origin_;
};

}  // namespace vantrel
