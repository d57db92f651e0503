// Frame clock: delta times that leave out disabled periods, and failure reporting.
#include "engine/cadencer.h"

#include <exception>

#include "base/error_report.h"

namespace vantrel {

void TGLCadencer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    // The time spent switched off is not counted in the next frame.
    lastReading_ = clock_.Seconds();
    started_ = true;
  }
}

bool TGLCadencer::Progress() {
  if (!enabled_) return false;
  const double now = clock_.Seconds();
  if (!started_) {
    lastReading_ = now;
    started_ = true;
  }
  const double delta = now > lastReading_ ? now - lastReading_ : 0.0;
  lastReading_ = now;
  currentTime_ += delta;
  try {
    for (auto& subscriber : Subscribers) subscriber(delta);
    if (OnProgress) OnProgress(delta, currentTime_);
  } catch (const std::exception& e) {
    enabled_ = false;
    errors_.Report(e.what());
    return false;
  }
  return enabled_;
}

}  // namespace vantrel
