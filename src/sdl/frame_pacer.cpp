// The frame pacer's arithmetic: the measured frame length against the refresh period, and the
// beat that frames presenting nothing keep.
#include "sdl/frame_pacer.h"

#include <algorithm>

namespace vantrel {

void TFramePacer::SetRefreshRate(int refreshHz) {
  period_ = 1.0 / (refreshHz > 0 ? refreshHz : 60);
}

bool TFramePacer::StartBeat(double now) {
  if (haveBeat_) return false;
  haveBeat_ = true;
  due_ = now;
  return true;
}

void TFramePacer::NextBeat(double now) {
  // A frame that ran late moves the beat rather than being followed by a burst of frames to
  // catch up.
  due_ = std::max(due_ + period_, now);
  wakeSpent_ = false;
  followSpent_ = false;
}

double TFramePacer::AfterPresent(double now) {
  if (!enabled_) return 0.0;
  // The first frame after a start, a pause or a frame that presented nothing has no length to
  // learn from.
  const bool measure = !StartBeat(now) && measureNext_;
  measureNext_ = true;
  if (measure) {
    const double unpaced = std::max(0.0, now - lastPresent_ - lastSleep_);
    // About a quarter of a second of frames decides; from the start pacing is assumed, so that an
    // idle game never runs flat out while it learns, and a real retrace wait soon turns it off.
    meanUnpaced_ += (unpaced - meanUnpaced_) * 0.1;
    if (pacing_ && meanUnpaced_ > 0.8 * period_) pacing_ = false;
    if (!pacing_ && meanUnpaced_ < 0.5 * period_) pacing_ = true;
  }
  lastPresent_ = now;
  if (!pacing_) {
    // The present waited for the retrace: the next frame begins now, on the display's beat.
    due_ = now;
    wakeSpent_ = false;
    followSpent_ = false;
    lastSleep_ = 0.0;
    return 0.0;
  }
  // The next frame is due one period after the last one was; a frame begun early (after an
  // event) leaves the beat where it was.
  if (now >= due_) NextBeat(now);
  lastSleep_ = due_ - now;
  return lastSleep_;
}

TFramePacer::TIdleWait TFramePacer::AfterIdleFrame(double now, bool eventsDelivered) {
  measureNext_ = false;
  if (!enabled_) return {};
  StartBeat(now);
  if (now >= due_) NextBeat(now);
  // What the events changed is drawn and shown now rather than a period later.
  if (eventsDelivered && !followSpent_) {
    followSpent_ = true;
    return {};
  }
  const double wait = due_ - now;
  if (wait <= 0.0) return {};
  const TIdleWait result{wait, !wakeSpent_};
  wakeSpent_ = true;
  return result;
}

}  // namespace vantrel
