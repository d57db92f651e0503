// The frame pacer on made-up present times: presents that return at once are spaced one refresh
// period apart, a retrace wait that holds them is left alone, and a late frame or a pause does
// not bring a burst of frames. Frames that present nothing keep the beat, and an event ends
// their wait.
#include <gtest/gtest.h>

#include <vector>

#include "sdl/frame_pacer.h"

namespace vantrel {
namespace {

// Runs `frames` frames of a loop that draws for `drawSeconds`, presents (the present itself
// taking `presentSeconds`, as a retrace wait does) and sleeps as the pacer says. Returns the
// times at which the presents returned.
std::vector<double> RunFrames(TFramePacer& pacer, int frames, double drawSeconds,
                              double presentSeconds, double start = 0.0) {
  std::vector<double> presents;
  double now = start;
  for (int i = 0; i < frames; ++i) {
    now += drawSeconds + presentSeconds;
    presents.push_back(now);
    now += pacer.AfterPresent(now);
  }
  return presents;
}

TEST(FramePacer, PresentsThatReturnAtOnceAreSpacedOneRefreshPeriodApart) {
  const struct {
    int hz;
    double period, draw;
  } cases[] = {
      {60, 1.0 / 60, 0.0002},  // the menu: almost nothing to draw
      {60, 1.0 / 60, 0.003},   // placement
      {0, 1.0 / 60, 0.001},    // rate unknown (Xvfb reports 0 Hz): 60 Hz
      {75, 1.0 / 75, 0.001},  {144, 1.0 / 144, 0.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    TFramePacer pacer(c.hz);
    EXPECT_DOUBLE_EQ(pacer.Period(), c.period);
    const std::vector<double> t = RunFrames(pacer, 600, c.draw, 0.0);
    EXPECT_TRUE(pacer.Pacing());
    // The first present sets the beat; the second comes a period and a frame's drawing later.
    for (std::size_t i = 2; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], c.period, 1e-9) << i;
  }
}

TEST(FramePacer, ARetraceWaitThatHoldsFramesBackIsLeftAlone) {
  // The driver's present returns at the next retrace: a frame lasts one period with no sleep.
  for (const int hz : {60, 75}) {
    SCOPED_TRACE(hz);
    TFramePacer pacer(hz);
    const double period = pacer.Period();
    double slept = 0.0;
    double now = 0.0;
    for (int i = 0; i < 600; ++i) {
      now += period;
      const double sleep = pacer.AfterPresent(now);
      if (i >= 60) slept += sleep;  // a second to learn it
      now += sleep;
    }
    EXPECT_FALSE(pacer.Pacing());
    EXPECT_EQ(slept, 0.0);
  }
}

TEST(FramePacer, SlowFramesAreNeverHeldBackAndALateFrameBringsNoBurst) {
  // Quick frames, with one that takes a tenth of a second (a rebuild, the machine busy): the
  // frame after it starts at once, and the ones after that are one period apart again instead
  // of coming quickly to catch up with the beat.
  TFramePacer pacer(60);
  const double period = pacer.Period();
  double now = 0.0;
  std::vector<double> presents;
  for (int i = 0; i < 200; ++i) {
    now += (i == 100) ? 0.1 : 0.002;
    presents.push_back(now);
    now += pacer.AfterPresent(now);
  }
  int quick = 0;
  for (std::size_t i = 2; i < presents.size(); ++i) {
    if (presents[i] - presents[i - 1] < period - 1e-9) ++quick;
    if (i >= 102) {
      EXPECT_NEAR(presents[i] - presents[i - 1], period, 1e-9) << i;
    }
  }
  EXPECT_EQ(quick, 1);
  // Frames slower than the display are not slowed further (after the first, which sets the
  // beat).
  TFramePacer slow(60);
  double sleeps = 0.0;
  now = 0.0;
  for (int i = 0; i < 300; ++i) {
    now += 0.025;
    const double sleep = slow.AfterPresent(now);
    if (i > 0) sleeps += sleep;
    now += sleep;
  }
  EXPECT_EQ(sleeps, 0.0);
}

// A stretch of slow frames (the machine busy, a stall) turns pacing off, since those frames need
// no sleep; presents still return at once, so once frames are quick again pacing comes back and
// the game does not run flat out for the rest of the session.
TEST(FramePacer, PacingComesBackAfterASlowStretch) {
  TFramePacer pacer(60);
  double now = 0.0;
  std::vector<double> presents;
  auto frames = [&](int count, double drawSeconds) {
    for (int i = 0; i < count; ++i) {
      now += drawSeconds;
      presents.push_back(now);
      now += pacer.AfterPresent(now);
    }
  };
  frames(120, 0.001);
  ASSERT_TRUE(pacer.Pacing());
  frames(120, 0.030);  // three and a half seconds at 33 frames a second
  EXPECT_FALSE(pacer.Pacing());
  frames(120, 0.001);
  EXPECT_TRUE(pacer.Pacing());
  // The last second: one frame every sixtieth of a second, as before the stall.
  for (std::size_t i = presents.size() - 60; i < presents.size(); ++i) {
    EXPECT_NEAR(presents[i] - presents[i - 1], 1.0 / 60, 1e-9) << i;
  }
}

TEST(FramePacer, APauseIsNotTakenForASlowDisplayAndSwitchedOffItNeverSleeps) {
  TFramePacer pacer(60);
  std::vector<double> t = RunFrames(pacer, 120, 0.001, 0.0);
  // A minimised window waits for events for seconds; shown again, pacing goes on at once.
  pacer.Restart();
  t = RunFrames(pacer, 3, 0.001, 0.0, t.back() + 5.0);
  EXPECT_TRUE(pacer.Pacing());
  EXPECT_NEAR(t[2] - t[1], pacer.Period(), 1e-9);

  TFramePacer off(60);
  off.SetEnabled(false);
  double now = 0.0;
  for (int i = 0; i < 100; ++i) {
    now += 0.001;
    EXPECT_EQ(off.AfterPresent(now), 0.0);
  }
}

// Runs frames that present nothing from `start` until `end`: each draws for `drawSeconds`, then
// hands the game the events that arrived until then, then waits as the pacer says. A wakeable
// wait ends at the first event that arrives during it. Returns the times at which the frames
// began.
std::vector<double> RunIdleFrames(TFramePacer& pacer, double start, double end, double drawSeconds,
                                  const std::vector<double>& events) {
  std::vector<double> begins;
  std::size_t next = 0;  // the first event not yet handed to the game
  double now = start;
  while (now < end) {
    begins.push_back(now);
    now += drawSeconds;
    bool delivered = false;
    while (next < events.size() && events[next] <= now) {
      ++next;
      delivered = true;
    }
    const TFramePacer::TIdleWait wait = pacer.AfterIdleFrame(now, delivered);
    EXPECT_GE(wait.seconds, 0.0);
    if (wait.wakeable && next < events.size() && events[next] < now + wait.seconds) {
      now = events[next];
    } else {
      now += wait.seconds;
    }
  }
  return begins;
}

// An unchanged picture: frames that present nothing come one refresh period apart, on the beat of
// the presents before them, whether the presents return at once or wait for the retrace. They do
// not run flat out, nor do they come late.
TEST(FramePacer, FramesThatPresentNothingKeepTheBeat) {
  const struct {
    const char* name;
    double present;  // how long a present takes
    bool pacing;
  } cases[] = {{"presents return at once", 0.0, true},
               {"presents wait for the retrace", 1.0 / 60, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFramePacer pacer(60);
    double start = 0.0;
    for (int i = 0; i < 120; ++i) {
      start += 0.001 + c.present;
      start += pacer.AfterPresent(start);
    }
    ASSERT_EQ(pacer.Pacing(), c.pacing);
    const std::vector<double> t = RunIdleFrames(pacer, start, start + 2.0, 0.0003, {});
    EXPECT_NEAR(static_cast<double>(t.size()), 120.0, 1.0);
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 1.0 / 60, 1e-9) << i;
  }
  TFramePacer off(60);
  off.SetEnabled(false);
  const TFramePacer::TIdleWait none = off.AfterIdleFrame(1.0, false);
  EXPECT_EQ(none.seconds, 0.0) << "switched off, it never waits";
}

// Presents that return at once, each after a stretch of frames that presented nothing: the time
// between two presents is the stretch's, not a slow display's, so pacing stays on and each
// present is followed by a sleep to the next beat.
TEST(FramePacer, AStretchOfUnchangedFramesIsNotTakenForASlowDisplay) {
  TFramePacer pacer(60);
  double now = 0.0;
  for (int stretch = 0; stretch < 40; ++stretch) {
    now += 0.001;
    now += pacer.AfterPresent(now);
    const std::vector<double> t = RunIdleFrames(pacer, now, now + 0.5, 0.0003, {});
    now = t.back() + 1.0 / 60;
  }
  EXPECT_TRUE(pacer.Pacing());
  now += 0.001;
  EXPECT_NEAR(pacer.AfterPresent(now), 1.0 / 60 - 0.001, 1e-6);
}

// An event in the middle of a wait: the wait ends at once, the frame that hands the event to the
// game is followed at once by the frame that shows what it changed, and the frame after that waits
// for the beat again. A stream of events (a mouse moved over an unchanging picture) brings at most
// three frames a period.
TEST(FramePacer, AnEventEndsTheWaitAndItsFrameIsFollowedAtOnce) {
  const double draw = 0.0003;
  TFramePacer pacer(60);
  const double period = pacer.Period();
  const double event = 10.4 * period;
  const std::vector<double> t = RunIdleFrames(pacer, 0.0, 20 * period, draw, {event});
  std::size_t woken = 0;
  while (woken < t.size() && t[woken] < event) ++woken;
  ASSERT_EQ(woken, 11u) << "frames one period apart before the event";
  ASSERT_LT(woken + 2, t.size());
  EXPECT_DOUBLE_EQ(t[woken], event) << "the wait ends with the event";
  EXPECT_DOUBLE_EQ(t[woken + 1], event + draw) << "the frame that shows its change comes at once";
  EXPECT_NEAR(t[woken + 2], t[woken - 1] + period, 1e-9) << "then the beat goes on";
  EXPECT_NEAR(t.back() - t[woken + 2], 8 * period, 1e-9);

  // Where the frame that follows the event presents its change (at once, on Xvfb), the frame after
  // it still comes on the beat.
  TFramePacer shown(60);
  std::vector<double> idle = RunIdleFrames(shown, 0.0, 10 * period, draw, {});
  double now = idle.back() + period / 2;  // woken by an event
  EXPECT_EQ(shown.AfterIdleFrame(now + draw, true).seconds, 0.0);
  now += 2 * draw;
  EXPECT_NEAR(now + shown.AfterPresent(now), idle.back() + period, 1e-9);

  std::vector<double> stream;
  for (double e = 0.0005; e < 1.0; e += 0.001) stream.push_back(e);
  TFramePacer busy(60);
  const std::vector<double> many = RunIdleFrames(busy, 0.0, 1.0, draw, stream);
  EXPECT_LE(many.size(), 3u * 60 + 3);
  EXPECT_GE(many.size(), 2u * 60);
}

}  // namespace
}  // namespace vantrel
