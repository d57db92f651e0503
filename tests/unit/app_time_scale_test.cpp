// The game's clocks at a faster pace: the setting, frame time stretched by the scale, and a time
// of day that gives every millisecond in turn at the scaled pace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/time_scale.h"
#include "engine/cadencer.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::TFakeFrameClock;
using test_support::TRecordingErrors;

TEST(TimeScaleSetting, NumbersFromOneToAThousandAreTakenAndNothingElse) {
  struct TCase {
    const char* value;
    std::optional<double> scale;
  };
  const TCase cases[] = {{nullptr, 1.0},
                         {"", 1.0},
                         {"1", 1.0},
                         {"10", 10.0},
                         {"2.5", 2.5},
                         {"1000", 1000.0},
                         {"0", std::nullopt},
                         {"0.5", std::nullopt},
                         {"-4", std::nullopt},
                         {"1001", std::nullopt},
                         {"ten", std::nullopt},
                         {"10x", std::nullopt},
                         {" ", std::nullopt},
                         {"nan", std::nullopt},
                         {"inf", std::nullopt}};
  for (const TCase& c : cases) {
    std::string error;
    const std::optional<double> scale = ParseTimeScale(c.value, error);
    const std::string name = c.value ? c.value : "(unset)";
    EXPECT_EQ(scale, c.scale) << name;
    if (!c.scale) {
      EXPECT_NE(error.find("VANTREL_TIME_SCALE"), std::string::npos) << name;
    } else {
      EXPECT_EQ(error, "") << name;
    }
  }
}

// Frames come as often as before; each hands the rules `scale` times the real time between them.
TEST(ScaledClock, EveryFrameGetsTheRealDeltaTimesTheScale) {
  for (const double scale : {1.0, 4.0, 25.0}) {
    TFakeFrameClock real;
    real.now = 5000.0;
    TScaledClock clock(real, scale);
    TRecordingErrors errors;
    TGLCadencer cad(clock, errors);
    std::vector<double> deltas;
    cad.OnProgress = [&](double dt, double) { deltas.push_back(dt); };
    cad.SetEnabled(true);
    for (const double step : {0.016, 0.016, 0.1}) {
      real.now += step;
      cad.Progress();
    }
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_NEAR(deltas[0], 0.016 * scale, 1e-9) << scale;
    EXPECT_NEAR(deltas[2], 0.1 * scale, 1e-9) << scale;
    EXPECT_NEAR(cad.CurrentTime(), 0.132 * scale, 1e-9) << scale;
  }
}

// A fake real clock that the time of day's sleeps move on.
struct TScaledTimeOfDayRig {
  explicit TScaledTimeOfDayRig(double scale, std::uint32_t start)
      : frame(real, scale), timeOfDay(frame, start, [this](double seconds) {
          sleeps.push_back(seconds);
          real.now += seconds;
        }) {}
  TFakeFrameClock real;
  TScaledClock frame;
  std::vector<double> sleeps;
  TScaledTimeOfDayClock timeOfDay;
};

TEST(ScaledTimeOfDay, StartsAtTheRealReadingAndMovesOnAtTheScaledPace) {
  TScaledTimeOfDayRig rig(10.0, 45'000'000);
  EXPECT_EQ(rig.timeOfDay.MillisecondsOfDay(), 45'000'000u);
  rig.real.now += 0.00005;  // half a scaled millisecond
  EXPECT_EQ(rig.timeOfDay.MillisecondsOfDay(), 45'000'000u);
  rig.real.now += 0.00005;
  EXPECT_EQ(rig.timeOfDay.MillisecondsOfDay(), 45'000'001u);
  rig.real.now += 2.0;  // 20 scaled seconds
  EXPECT_EQ(rig.timeOfDay.MillisecondsOfDay(), 45'020'001u);
}

// The computer's aim waits for the next reading when one gave a used cell: it must get each
// millisecond in turn, as from the real clock, each wait costing 1/scale of a real millisecond.
TEST(ScaledTimeOfDay, EachWaitGivesTheNextMillisecondInAFractionOfARealOne) {
  for (const double scale : {1.0, 10.0, 40.0}) {
    TScaledTimeOfDayRig rig(scale, 1234);
    rig.real.now += 0.3e-3 / scale;  // 0.3 of a scaled millisecond into the reading
    std::uint32_t reading = rig.timeOfDay.MillisecondsOfDay();
    ASSERT_EQ(reading, 1234u);
    for (int i = 1; i <= 50; ++i) {
      rig.timeOfDay.WaitForNextReading();
      const std::uint32_t next = rig.timeOfDay.MillisecondsOfDay();
      ASSERT_EQ(next, reading + 1) << "scale " << scale << ", wait " << i;
      reading = next;
    }
    EXPECT_NEAR(rig.sleeps[0], 0.7e-3 / scale, 1e-9) << scale;
    EXPECT_NEAR(rig.sleeps[1], 1e-3 / scale, 1e-9) << scale;
  }
}

TEST(ScaledTimeOfDay, WrapsAtMidnightLikeTheRealClock) {
  TScaledTimeOfDayRig rig(100.0, 86'399'998);
  rig.real.now += 0.03e-3;  // three scaled milliseconds
  EXPECT_EQ(rig.timeOfDay.MillisecondsOfDay(), 1u);
}

// At scale 1 the game gets the system's own clocks, untouched.
TEST(GameClocks, AtScaleOneAreTheSystemsOwn) {
  TGameClocks real(1.0);
  EXPECT_NE(dynamic_cast<TSystemMonotonicClock*>(&real.Frame()), nullptr);
  EXPECT_NE(dynamic_cast<TSystemTimeOfDayClock*>(&real.TimeOfDay()), nullptr);
  TGameClocks fast(20.0);
  EXPECT_NE(dynamic_cast<TScaledClock*>(&fast.Frame()), nullptr);
  EXPECT_NE(dynamic_cast<TScaledTimeOfDayClock*>(&fast.TimeOfDay()), nullptr);
}

}  // namespace
}  // namespace vantrel
