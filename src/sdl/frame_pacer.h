// Pacing of frames to the display's refresh rate: presents where the retrace wait does not hold
// them back (Xvfb, many virtual machines and remote desktops on a software renderer), and frames
// that present nothing because the picture did not change.
#pragma once

namespace vantrel {

// Decides, after each frame, how long to wait before the next one begins. It watches how long a
// presented frame takes without its own sleeps: where presents wait for the retrace, that is
// about one refresh period and nothing is added; where they return at once, frames are spaced
// one period apart by sleeping until the next one is due. A frame that presents nothing waits for
// the next beat either way, so that an unchanging picture neither spins a core nor keeps the
// display busy; an event may end that wait early, and the frame that hands the event to the game
// is followed at once by the one that shows what it changed. Plain arithmetic on the times it is
// given, so that it can be tried without a display.
class TFramePacer {
 public:
  // refreshHz: the display's refresh rate; 0 or less when unknown (60 Hz is assumed).
  explicit TFramePacer(int refreshHz = 0) { SetRefreshRate(refreshHz); }

  void SetRefreshRate(int refreshHz);
  double Period() const { return period_; }
  // Switched off, it never asks for a wait (the benchmarks measure frames back to back).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

  // A present has just returned at `now` (seconds of a monotonic clock). Returns the seconds to
  // sleep before the next frame begins; 0 when none.
  double AfterPresent(double now);

  // How a frame that presented nothing waits for the next one.
  struct TIdleWait {
    double seconds = 0.0;   // 0: the next frame begins at once
    bool wakeable = false;  // an event from the window system may end the wait early
  };
  // A frame that presented nothing ended at `now`. `eventsDelivered`: the frame handed events to
  // the game, which may have changed the picture. Per refresh period, one wait may be ended by an
  // event and one frame may follow its events at once: a stream of events costs at most three
  // frames a period.
  TIdleWait AfterIdleFrame(double now, bool eventsDelivered);

  // Whether presents are found to return faster than the display refreshes, so that frames are
  // being spaced by sleeping.
  bool Pacing() const { return pacing_; }
  // Forgets the last frame: after a pause (a minimised window) the next frame is not late.
  void Restart() { haveBeat_ = false; }

 private:
  // Sets the beat at `now` where a start or a pause left none; true where it did so.
  bool StartBeat(double now);
  // The frame due at due_ has begun (at or after it): the next one is due a period later, or at
  // once where it ran late, and this period's early frames are not yet spent.
  void NextBeat(double now);

  double period_ = 1.0 / 60.0;
  bool enabled_ = true;
  bool haveBeat_ = false;
  bool pacing_ = true;
  // Whether the next present is measured: not after a frame that presented nothing, whose wait
  // is not the drawing's.
  bool measureNext_ = false;
  double lastPresent_ = 0.0;
  double lastSleep_ = 0.0;
  double due_ = 0.0;  // when the next frame on the beat begins
  bool wakeSpent_ = false;
  bool followSpent_ = false;
  // A running mean of a frame's length without the sleeps added here.
  double meanUnpaced_ = 0.0;
};

}  // namespace vantrel
