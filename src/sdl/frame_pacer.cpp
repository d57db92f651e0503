// The frame pacer's arithmetic: the measured frame length against the refresh period.
#include "sdl/frame_pacer.h"

#include <algorithm>

namespace vantrel {

void TFramePacer::SetRefreshRate(int refreshHz) {
  period_ = 1.0 / (refreshHz > 0 ? refreshHz : 60);
}

double TFramePacer::AfterPresent(double now) {
  if (!enabled_) return 0.0;
  if (!havePresent_) {
    // The first frame after a start or a pause sets the beat; its length is not known.
    havePresent_ = true;
    lastPresent_ = now;
    due_ = now;
    lastSleep_ = 0.0;
    if (pacing_) {
      due_ += period_;
      lastSleep_ = period_;
    }
    return lastSleep_;
  }
  const double unpaced = std::max(0.0, now - lastPresent_ - lastSleep_);
  lastPresent_ = now;
  // About a quarter of a second of frames decides; from the start pacing is assumed, so that an
  // idle game never runs flat out while it learns, and a real retrace wait soon turns it off.
  meanUnpaced_ += (unpaced - meanUnpaced_) * 0.1;
  if (pacing_ && meanUnpaced_ > 0.8 * period_) pacing_ = false;
  if (!pacing_ && meanUnpaced_ < 0.5 * period_) pacing_ = true;
  if (!pacing_) {
    lastSleep_ = 0.0;
    return 0.0;
  }
  // The next frame is due one period after the last one was. A frame that ran late moves the
  // beat rather than being followed by a burst of unpaced frames to catch up.
  due_ += period_;
  if (due_ < now) due_ = now;
  lastSleep_ = due_ - now;
  return lastSleep_;
}

}  // namespace vantrel
