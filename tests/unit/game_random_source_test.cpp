// The random source's sequence and the mappings of a draw to coordinates and percentages.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/random_source.h"
#include "game_test_support.h"

namespace vantrel {
namespace {

constexpr double kTwoTo32 = 4294967296.0;

double U(std::uint32_t seed) {
  return static_cast<double>(seed) / kTwoTo32;
}

TEST(RandomSource, DrawsFollowTheLinearCongruence) {
  TRandomSource random(0);
  for (std::uint32_t expected : {1u, 134775814u, 3698175007u, 870078620u}) {
    EXPECT_EQ(random.Draw(), U(expected));
    EXPECT_EQ(random.Seed(), expected);
  }
}

TEST(RandomSource, RandomizeTakesTheClockReading) {
  test_support::TFakeTimeOfDay clock({43200000});
  TRandomSource random(7);
  random.Randomize(clock);
  EXPECT_EQ(random.Seed(), 43200000u);
  EXPECT_EQ(clock.reads, 1);
  // Seeding twice from the same reading repeats the draws.
  const double first = random.Draw();
  random.SetSeed(43200000u);
  EXPECT_EQ(random.Draw(), first);
}

TEST(RandomSource, CoordinatesRoundHalvesUpAndShotsAvoidZero) {
  struct Case {
    std::uint32_t seed;
    int board;
    int shot;
  };
  const Case cases[] = {
      {0, 0, 1},
      {214748364, 0, 1},       // 10u just below 0.5
      {214748365, 1, 1},       // 10u just above 0.5
      {(1u << 30) - 1, 2, 2},  // 10u just below 2.5
      {1u << 30, 3, 3},        // 10u exactly 2.5
      {3u << 30, 8, 8},        // 10u exactly 7.5
      {4080218931u, 9, 9},     // 10u just below 9.5
      {4080218932u, 10, 10},   // 10u just above 9.5
      {4294967295u, 10, 10},   // the largest u
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoardCoordinate(U(c.seed)), c.board) << c.seed;
    EXPECT_EQ(ShotCoordinate(U(c.seed)), c.shot) << c.seed;
  }
}

TEST(RandomSource, PercentagesCompareStrictlyBelow) {
  EXPECT_FALSE(PercentBelow(U(1u << 31), 50));  // 100u exactly 50
  EXPECT_TRUE(PercentBelow(U((1u << 31) - 1), 50));
  EXPECT_TRUE(PercentBelow(U(1u << 31), 51));
  EXPECT_TRUE(PercentBelow(U(2190433320u), 51));  // 100u just below 51
  EXPECT_FALSE(PercentBelow(U(2190433321u), 51));
}

}  // namespace
}  // namespace vantrel
