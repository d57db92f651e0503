// The frame rate shown while placing: frames over the last second, pauses left out.
#include <gtest/gtest.h>

#include "engine/frame_rate.h"

namespace vantrel {
namespace {

// `count` frames `interval` seconds apart from `start`; returns the time of the last one.
double Frames(TFrameRate& rate, double start, int count, double interval) {
  double t = start;
  for (int i = 0; i < count; ++i) {
    t = start + i * interval;
    rate.Count(t);
  }
  return t;
}

TEST(FrameRate, NoRateBeforeTwoFrames) {
  TFrameRate rate;
  EXPECT_EQ(rate.PerSecond(), 0.0);
  rate.Count(10.0);
  EXPECT_EQ(rate.PerSecond(), 0.0);
}

TEST(FrameRate, GivesTheRateOfSteadyFramesFromTheSecondFrameOn) {
  struct TCase {
    int frames;
    double interval;
    double expected;
  };
  for (const TCase c : {TCase{2, 0.02, 50.0}, TCase{31, 1.0 / 30, 30.0}, TCase{601, 0.01, 100.0},
                        TCase{40, 0.25, 4.0}}) {
    TFrameRate rate;
    Frames(rate, 100.0, c.frames, c.interval);
    EXPECT_NEAR(rate.PerSecond(), c.expected, 1e-3) << c.frames << " frames";
  }
}

TEST(FrameRate, FollowsAChangeOfPaceWithinThreeSeconds) {
  TFrameRate rate;
  const double t = Frames(rate, 0.0, 60 * 60, 1.0 / 60);  // a minute at 60
  Frames(rate, t + 0.1, 31, 0.1);                         // three seconds at 10
  EXPECT_NEAR(rate.PerSecond(), 10.0, 1e-3);
}

TEST(FrameRate, APauseWithoutFramesIsNotCounted) {
  // A page hidden for ten minutes gets no frames; on its return the rate is that of its frames,
  // not 60 frames a second averaged over the ten minutes.
  TFrameRate rate;
  double t = Frames(rate, 0.0, 121, 1.0 / 60);
  EXPECT_NEAR(rate.PerSecond(), 60.0, 1e-3);
  t = Frames(rate, t + 600.0, 3, 1.0 / 60);
  EXPECT_NEAR(rate.PerSecond(), 60.0, 1e-3);  // the rate before the pause, for now
  Frames(rate, t + 1.0 / 60, 120, 1.0 / 30);
  EXPECT_NEAR(rate.PerSecond(), 30.0, 1e-3);
}

}  // namespace
}  // namespace vantrel
