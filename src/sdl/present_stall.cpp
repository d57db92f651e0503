// Stalled presents against the refresh period.
#include "sdl/present_stall.h"

#include <algorithm>

namespace vantrel {

void TPresentStall::SetRefreshRate(int refreshHz) {
  // Eight periods: well above a present late on a busy machine, below SDL's wait of ten.
  stall_ = refreshHz > 0 ? std::max(0.05, 8.0 / refreshHz) : 0.8;
}

void TPresentStall::AfterPresent(double began, double ended) {
  if (ended - began < stall_) {
    stalls_ = 0;
    outOfSight_ = false;
    return;
  }
  if (++stalls_ >= 2) outOfSight_ = true;
  lastTrial_ = ended;
}

bool TPresentStall::Skips(double now) const {
  return outOfSight_ && now - lastTrial_ < kTrialSeconds;
}

void TPresentStall::Seen() {
  outOfSight_ = false;
  stalls_ = 0;
}

}  // namespace vantrel
