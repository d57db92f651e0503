// Whether a window on Wayland is out of sight, told by its presents.
#pragma once

namespace vantrel {

// A Wayland compositor tells no client that its window is minimised or hidden: it stops sending
// the window's frame callbacks, and each present then waits for one until SDL gives up, ten
// refresh periods later (a second where the refresh rate is unknown). Two such stalled presents
// in a row mark the window out of sight: from then on nothing is drawn but one frame a second,
// which shows whether the window is back; so does any event from the window system. Only real
// presents count: a frame whose picture did not change is not presented and tells nothing (such
// frames cost next to nothing, in sight or not), and the presents around a stretch of them are
// still a row. Plain arithmetic on the times it is given, so that it can be tried without a
// display.
class TPresentStall {
 public:
  // refreshHz: the display's refresh rate; 0 or less when unknown.
  void SetRefreshRate(int refreshHz);
  // A present began at `began` and returned at `ended` (seconds of a monotonic clock).
  void AfterPresent(double began, double ended);
  // Whether the frame beginning at `now` is to be neither drawn nor presented.
  bool Skips(double now) const;
  bool OutOfSight() const { return outOfSight_; }
  // An event from the window system: the window may be back in sight.
  void Seen();

  // A present that takes this long waited for a frame callback in vain.
  // The spacing of the trial frames while out of sight.
  static constexpr double kTrialSeconds = 1.0;

 private:
  double stall_ = 0.8;
  int stalls_ = 0;
  bool outOfSight_ = false;
  double lastTrial_ = 0.0;
};

}  // namespace vantrel
