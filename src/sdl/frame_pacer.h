// Pacing of presents to the display's refresh rate where the retrace wait does not hold frames
// back (Xvfb, many virtual machines and remote desktops on a software renderer).
#pragma once

namespace vantrel {

// Decides, after each present, how long to sleep before the next frame begins. It watches how
// long a frame takes without its own sleeps: where presents wait for the retrace, that is about
// one refresh period and nothing is added; where they return at once, frames are spaced one
// period apart by sleeping until the next one is due. Plain arithmetic on the times it is given,
// so that it can be tried without a display.
class TFramePacer {
 public:
  // refreshHz: the display's refresh rate; 0 or less when unknown (60 Hz is assumed).
  explicit TFramePacer(int refreshHz = 0) { SetRefreshRate(refreshHz); }

  void SetRefreshRate(int refreshHz);
  double Period() const { return period_; }
  // Switched off, it never asks for a sleep (the benchmarks measure frames back to back).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

  // A present has just returned at `now` (seconds of a monotonic clock). Returns the seconds to
  // sleep before the next frame begins; 0 when none.
  double AfterPresent(double now);
  // Whether presents are found to return faster than the display refreshes, so that frames are
  // being spaced by sleeping.
  bool Pacing() const { return pacing_; }
  // Forgets the last present: after a pause (a minimised window) the next frame is not late.
  void Restart() { havePresent_ = false; }

 private:
  double period_ = 1.0 / 60.0;
  bool enabled_ = true;
  bool havePresent_ = false;
  bool pacing_ = true;
  double lastPresent_ = 0.0;
  double lastSleep_ = 0.0;
  double due_ = 0.0;
  // A running mean of a frame's length without the sleeps added here.
  double meanUnpaced_ = 0.0;
};

}  // namespace vantrel
