// Frames per second over windows of the frame clock, pauses left out.
#include "engine/frame_rate.h"

namespace vantrel {

// Each frame lengthens the current window; once the window spans kWindowSeconds, its frames
// divided by its true length become the rate, and the same frame opens the next window.
void TFrameRate::Count(double seconds) {
  if (!started_ || seconds - last_ > kPauseSeconds || seconds < last_) {
    started_ = true;
    windowStart_ = seconds;
    last_ = seconds;
    windowFrames_ = 0;
    return;
  }
  last_ = seconds;
  ++windowFrames_;
  const double elapsed = seconds - windowStart_;
  if (elapsed >= kWindowSeconds) {
    rate_ = static_cast<double>(windowFrames_) / elapsed;
    windowStart_ = seconds;
    windowFrames_ = 0;
  }
}

double TFrameRate::PerSecond() const {
  if (rate_ >= 0.0) return rate_;
  const double elapsed = last_ - windowStart_;
  if (windowFrames_ == 0 || elapsed <= 0.0) return 0.0;
  // Frames at 0, 0.25 and 0.5 count two over half a second: 4.
  return static_cast<double>(windowFrames_) / elapsed;
}

}  // namespace vantrel
