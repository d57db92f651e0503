// The fire effect: emission rate and cap, particle start, life and motion, switches, memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/fire_fx.h"

namespace vantrel {
namespace {

struct FireFixture : ::testing::Test {
  TGLDummyCube Root;
  TGLDummyCube* Sea = Root.AddNewChild<TGLDummyCube>("sea");
  TGLCube* Marker = Sea->AddNewChild<TGLCube>("cubb");
  TGLFireFXManager Fire;

  FireFixture() {
    // The marker's world position comes through a scaled, moved parent.
    Sea->Position = {1, 2, 3};
    Sea->Scale = {0.6f, 0.6f, 0.5f};
    Marker->Position = {5, 5, 0};
    Fire.Reference = Marker;
  }
  void Run(int frames, double step) {
    for (int i = 0; i < frames; ++i) Fire.DoProgress(step);
  }
};

TEST_F(FireFixture, OneParticlePerIntervalWithTheRemainderCarriedOver) {
  struct TCase {
    std::vector<double> Frames;
    std::size_t Want;
  };
  // An interval that binary fractions hit exactly, and lives long enough that none dies.
  const TCase cases[] = {
      {{2.6}, 10},     {{2.6, 0.15}, 11},     {{0.1, 0.1, 0.1, 0.1, 0.1}, 2},
      {{0.0, 0.0}, 0}, {{0.4, 0.35, 0.3}, 4},
  };
  for (const TCase& c : cases) {
    TGLFireFXManager fire;
    fire.Reference = Marker;
    fire.ParticleInterval = 0.25f;
    fire.ParticleLife = 100.0f;
    for (double dt : c.Frames) fire.DoProgress(dt);
    EXPECT_EQ(fire.Particles().size(), c.Want) << c.Frames.size() << " frames";
  }
}

TEST_F(FireFixture, ParticlesStartWithinTheFireRadiusOfTheReferenceOnEveryAxis) {
  const glm::vec3 at = Marker->AbsolutePosition();
  Fire.FireRadius = 0.2f;
  glm::vec3 lo(1e9f), hi(-1e9f);
  // Each frame's newest particle has moved for at most a millisecond.
  for (int i = 0; i < 400; ++i) {
    Fire.DoProgress(0.001);
    if (Fire.Particles().empty()) continue;
    const TGLFireFXManager::TParticle& p = Fire.Particles().back();
    ASSERT_LE(p.Age, 0.001f);
    lo = glm::min(lo, p.Position - at);
    hi = glm::max(hi, p.Position - at);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(lo[axis], -0.201f);
    EXPECT_LE(hi[axis], 0.201f);
    // Spread over the whole cube, not a point.
    EXPECT_LT(lo[axis], -0.15f);
    EXPECT_GT(hi[axis], 0.15f);
  }
}

TEST_F(FireFixture, EachParticleLivesBetweenHalfAndAllOfTheParticleLife) {
  Fire.ParticleLife = 0.8f;
  Run(50, 0.001);
  const std::size_t made = Fire.Particles().size();
  for (const auto& p : Fire.Particles()) {
    EXPECT_GE(p.Life, 0.4f);
    EXPECT_LE(p.Life, 0.8f);
  }
  Fire.Disabled = true;
  Run(34, 0.01);  // the youngest are 0.34 s old, the oldest 0.39 s: all still alive
  EXPECT_EQ(Fire.Particles().size(), made);
  Run(36, 0.01);  // everyone is past 0.7 s: some have died
  EXPECT_LT(Fire.Particles().size(), made);
  EXPECT_FALSE(Fire.Particles().empty());
  Run(11, 0.01);  // everyone is past 0.8 s
  EXPECT_TRUE(Fire.Particles().empty());
}

TEST_F(FireFixture, FlameRisesAlongFireDirAndStaysSmall) {
  Run(120, 1.0 / 60);
  const glm::vec3 at = Marker->AbsolutePosition();
  float youngY = 0, oldY = 0, top = -1e9f, sideways = 0;
  int young = 0, old = 0;
  for (const auto& p : Fire.Particles()) {
    const glm::vec3 d = p.Position - at;
    top = std::max(top, d.y);
    sideways = std::max({sideways, std::abs(d.x), std::abs(d.z)});
    if (p.Age < 0.1f) youngY += d.y, ++young;
    if (p.Age > 0.5f) oldY += d.y, ++old;
  }
  ASSERT_GT(young, 0);
  ASSERT_GT(old, 0);
  EXPECT_GT(oldY / static_cast<float>(old), youngY / static_cast<float>(young) + 0.1f);
  // About a sea cell (0.6 units) in size.
  EXPECT_GT(top, 0.2f);
  EXPECT_LT(top, 1.5f);
  EXPECT_LT(sideways, 0.3f);

  // Turned the other way, it goes the other way.
  TGLFireFXManager down;
  down.Reference = Marker;
  down.FireDir = {0, -0.5f, 0};
  down.InitialDir = {0, -1, 0};
  for (int i = 0; i < 120; ++i) down.DoProgress(1.0 / 60);
  for (const auto& p : down.Particles()) {
    if (p.Age > 0.2f) {
      EXPECT_LT(p.Position.y, at.y);
    }
  }
}

TEST_F(FireFixture, NeverMoreThanMaxParticlesAliveAndALongFrameDoesNotBurst) {
  struct TCase {
    int Max;
    float Interval;
    std::vector<double> Frames;
    std::size_t AtMost;
  };
  const TCase cases[] = {
      // A one-second hitch at the game's settings: no more than one life's worth.
      {2560, 0.001f, {1.0}, 1000},
      {2560, 0.001f, {1.0 / 60, 1.0, 1.0 / 60}, 1000},
      {2560, 0.001f, {1e6}, 1000},
      // Denser than the cap allows.
      {2560, 0.0001f, {0.5, 0.5, 1.0}, 2560},
      {50, 0.001f, {0.1, 0.1, 0.1}, 50},
      {0, 0.001f, {0.1}, 0},
  };
  for (const TCase& c : cases) {
    TGLFireFXManager fire;
    fire.Reference = Marker;
    fire.MaxParticles = c.Max;
    fire.ParticleInterval = c.Interval;
    for (double dt : c.Frames) {
      fire.DoProgress(dt);
      EXPECT_LE(fire.Particles().size(), c.AtMost);
      EXPECT_LE(fire.Particles().size(), static_cast<std::size_t>(c.Max));
      for (const auto& p : fire.Particles()) ASSERT_LT(p.Age, p.Life);
    }
    if (c.Max > 0) {
      EXPECT_GT(fire.Particles().size(), c.AtMost / 2) << c.Max;
    }
  }
}

TEST_F(FireFixture, NoAllocationAfterTheFirstFrame) {
  Fire.DoProgress(0.016);
  const auto* data = Fire.Particles().data();
  const std::size_t capacity = Fire.Particles().capacity();
  EXPECT_GE(capacity, 2560u);
  for (double dt : {0.016, 1.0, 0.0001, 0.5, 3.0, 0.016, 0.2, 0.0}) {
    for (int i = 0; i < 20; ++i) Fire.DoProgress(dt);
    EXPECT_EQ(Fire.Particles().data(), data);
    EXPECT_EQ(Fire.Particles().capacity(), capacity);
  }
}

TEST_F(FireFixture, DisabledStopsEmissionPausedStopsEverything) {
  Run(30, 0.01);
  const auto before = Fire.Particles();
  const auto version = Fire.Version();

  Fire.Paused = true;
  Run(50, 0.01);
  ASSERT_EQ(Fire.Particles().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Fire.Particles()[i].Position, before[i].Position);
    EXPECT_EQ(Fire.Particles()[i].Age, before[i].Age);
  }
  EXPECT_EQ(Fire.Version(), version);

  Fire.Paused = false;
  Fire.Disabled = true;
  Fire.DoProgress(0.05);
  EXPECT_NE(Fire.Version(), version);
  EXPECT_LT(Fire.Particles().size(), before.size() + 1);
  for (const auto& p : Fire.Particles()) EXPECT_GE(p.Age, 0.05f);
  Run(20, 0.05);
  EXPECT_TRUE(Fire.Particles().empty());
  const auto idle = Fire.Version();
  Fire.DoProgress(0.05);
  EXPECT_EQ(Fire.Version(), idle);

  // Switched on again: no burst for the time spent off.
  Fire.Disabled = false;
  Fire.DoProgress(0.0105);
  EXPECT_EQ(Fire.Particles().size(), 10u);
}

TEST_F(FireFixture, NewParticlesFollowTheReferenceOldOnesBurnOutWhereTheyWere) {
  Run(20, 0.01);
  const std::size_t oldCount = Fire.Particles().size();
  const glm::vec3 before = Marker->AbsolutePosition();
  Marker->Position = {2, 9, 0};
  const glm::vec3 after = Marker->AbsolutePosition();
  Fire.DoProgress(0.01);
  const auto& ps = Fire.Particles();
  // Nothing is old enough to die yet, so the first oldCount are the ones made before the move.
  ASSERT_GE(ps.size(), oldCount + 9);
  const auto near = [](glm::vec3 a, glm::vec3 b) {
    return std::abs(a.x - b.x) < 0.2f && std::abs(a.z - b.z) < 0.2f;
  };
  for (std::size_t i = 0; i < ps.size(); ++i) {
    EXPECT_TRUE(near(ps[i].Position, i < oldCount ? before : after)) << i;
  }
}

TEST_F(FireFixture, SameSettingsAndFramesGiveTheSameParticles) {
  TGLFireFXManager other;
  other.Reference = Marker;
  for (int i = 0; i < 50; ++i) {
    Fire.DoProgress(0.013);
    other.DoProgress(0.013);
  }
  ASSERT_EQ(Fire.Particles().size(), other.Particles().size());
  for (std::size_t i = 0; i < Fire.Particles().size(); ++i) {
    EXPECT_EQ(Fire.Particles()[i].Position, other.Particles()[i].Position);
    EXPECT_EQ(Fire.Particles()[i].Life, other.Particles()[i].Life);
  }
}

TEST_F(FireFixture, OddTimesAndSettingsNeitherEmitNorCrash) {
  for (double dt : {-1.0, 0.0, std::numeric_limits<double>::quiet_NaN()}) Fire.DoProgress(dt);
  EXPECT_TRUE(Fire.Particles().empty());
  TGLFireFXManager noReference;
  noReference.DoProgress(0.5);
  EXPECT_TRUE(noReference.Particles().empty());
  // Without an interval, one particle per frame.
  Fire.UseInterval = false;
  Run(10, 0.01);
  EXPECT_EQ(Fire.Particles().size(), 10u);
  Fire.UseInterval = true;
  Fire.ParticleInterval = 0.0f;
  Fire.DoProgress(0.01);
  EXPECT_EQ(Fire.Particles().size(), 11u);
}

}  // namespace
}  // namespace vantrel
