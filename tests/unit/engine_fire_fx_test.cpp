// The fire effect as a player sees it: a flame that grows to full strength over a life once lit,
// dies down over a life once no longer fed, stands still while paused, flickers with its running
// time and is held down by its cap.
#include <gtest/gtest.h>

#include <vector>

#include "engine/fire_fx.h"

namespace vantrel {
namespace {

struct FireFixture : ::testing::Test {
  TGLDummyCube root;
  TGLCube* marker = root.AddNewChild<TGLCube>("cubb");
  TGLFireFXManager litFire;

  FireFixture() { litFire.Reference = marker; }
  void Run(int frames, double step) {
    for (int i = 0; i < frames; ++i) litFire.DoProgress(step);
  }
};

// The game's settings: matter lives between 0.5 and 1 s. Figures worked by hand: what was fed
// over the last t seconds and is still alive, over its steady 0.75 s.
TEST_F(FireFixture, TheFlameGrowsToFullStrengthOverALifeOnceLitInAnySteps) {
  struct TCase {
    double seconds;
    float want;
  };
  const TCase cases[] = {
      {0.0, 0.0f}, {0.25, 1.0f / 3.0f}, {0.5, 2.0f / 3.0f}, {0.75, 0.6875f / 0.75f},
      {1.0, 1.0f}, {30.0, 1.0f},
  };
  for (const TCase& c : cases) {
    for (int steps : {1, 7, 100}) {
      TGLFireFXManager fire;
      fire.Reference = marker;
      for (int i = 0; i < steps; ++i) fire.DoProgress(c.seconds / steps);
      EXPECT_NEAR(fire.Intensity(), c.want, 1e-4f) << c.seconds << " s in " << steps << " steps";
    }
  }
}

TEST_F(FireFixture, WithoutFeedTheFlameDiesDownOverALife) {
  struct TCase {
    const char* name;
    void (*stopFeeding)(TGLFireFXManager&);
  };
  const TCase cases[] = {
      {"disabled", [](TGLFireFXManager& f) { f.Disabled = true; }},
      {"no reference", [](TGLFireFXManager& f) { f.Reference = nullptr; }},
  };
  for (const TCase& c : cases) {
    TGLFireFXManager fire;
    fire.Reference = marker;
    fire.DoProgress(2.0);
    ASSERT_FLOAT_EQ(fire.Intensity(), 1.0f);
    c.stopFeeding(fire);
    // Of the last 2 s of matter, what is still alive 0.25, 0.5 and 1 s later.
    fire.DoProgress(0.25);
    EXPECT_NEAR(fire.Intensity(), 0.5f / 0.75f, 1e-4f) << c.name;
    fire.DoProgress(0.25);
    EXPECT_NEAR(fire.Intensity(), 0.25f / 0.75f, 1e-4f) << c.name;
    fire.DoProgress(0.5);
    EXPECT_EQ(fire.Intensity(), 0.0f) << c.name;
  }
  TGLFireFXManager never;
  never.Disabled = true;
  never.Reference = marker;
  never.DoProgress(5.0);
  EXPECT_EQ(never.Intensity(), 0.0f) << "never lit";
}

TEST_F(FireFixture, LitAgainItGrowsFromNothingWithoutABurst) {
  Run(100, 0.02);
  litFire.Disabled = true;
  Run(100, 0.02);
  ASSERT_EQ(litFire.Intensity(), 0.0f);
  litFire.Disabled = false;
  litFire.DoProgress(0.25);
  EXPECT_NEAR(litFire.Intensity(), 1.0f / 3.0f, 1e-4f);
}

TEST_F(FireFixture, PausedTheFlameAndItsFlickerStandStill) {
  Run(30, 0.01);
  const float intensity = litFire.Intensity();
  const double time = litFire.Time();
  EXPECT_NEAR(time, 0.3, 1e-9);
  litFire.Paused = true;
  Run(50, 0.01);
  EXPECT_EQ(litFire.Intensity(), intensity);
  EXPECT_EQ(litFire.Time(), time);
  litFire.Paused = false;
  litFire.DoProgress(0.1);
  EXPECT_NEAR(litFire.Time(), 0.4, 1e-9);
  EXPECT_NEAR(litFire.Intensity(), 0.4f / 0.75f, 1e-4f);
  litFire.DoProgress(-1.0);
  EXPECT_NEAR(litFire.Time(), 0.4, 1e-9) << "time never runs back";
}

TEST_F(FireFixture, TheCapHoldsTheFlameDown) {
  struct TCase {
    int max;
    float interval;
    float want;
  };
  const TCase cases[] = {
      {2560, 0.001f, 1.0f},        // the game's: 750 pieces alive at most, well below the cap
      {250, 0.001f, 1.0f / 3.0f},  // a third of the steady amount
      {50, 0.01f, 2.0f / 3.0f},
      {0, 0.001f, 0.0f},
  };
  for (const TCase& c : cases) {
    TGLFireFXManager fire;
    fire.Reference = marker;
    fire.MaxParticles = c.max;
    fire.ParticleInterval = c.interval;
    fire.DoProgress(3.0);
    EXPECT_NEAR(fire.Intensity(), c.want, 1e-4f) << c.max << " of " << c.interval;
  }
}

}  // namespace
}  // namespace vantrel
