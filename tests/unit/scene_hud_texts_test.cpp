// Number formats and the exact status texts.
#include <gtest/gtest.h>

#include <limits>

#include "scene/hud_texts.h"

namespace vantrel {
namespace {

// Pins the exact characters of the status texts, first the numbers alone and then whole texts
// built from player and game state. Rounded and Coordinate each hand a fresh, empty string to the
// function under test and return what it wrote, so no case sees another's digits. The whole-text
// tests then show the same number rules at work inside the finished lines.
std::string Rounded(double v) {
  std::string s;
  AppendRounded(s, v);
  return s;
}

std::string Coordinate(float v) {
  std::string s;
  AppendCoordinate(s, v);
  return s;
}

TEST(HudNumbers, TimerAndRateRoundHalvesAwayFromZeroAndNeverShowMinusZero) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {0.49, "0"},
      {0.5, "1"},
      {1.0, "1"},
      {1.5, "2"},
      {2.5, "3"},
      {-0.2, "0"},
      {-0.49, "0"},
      {-0.5, "-1"},
      {-1.5, "-2"},
      {59.6, "60"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(Rounded(v), text) << v;
}

// A float has no exact 0.01, so widening it to double exposes the error within 15 significant
// digits. Very small and very large values switch to an exponent: 0.001f stays plain, 0.0001f does
// not.
TEST(HudNumbers, CoordinatesShowTheWidenedSingleInGeneralFormat) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {4.0f, "4"},
      {-1.0f, "-1"},
      {0.01f, "0.00999999977648258"},
      {0.5f, "0.5"},
      {0.2f, "0.200000002980232"},
      {0.0001f, "9.99999974737875E-5"},
      {0.001f, "0.00100000004749745"},
      {100.0f, "100"},
      {1.0e16f, "1.00000002725642E16"},
      {1.0e14f, "100000000376832"},
      {-0.0f, "0"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(Coordinate(v), text) << v;
}

TEST(HudTexts, PlacementTextAtTheStart) {
  TPlayerState p;
  p.smallToAdd = 5;
  p.mediumToAdd = 3;
  p.largeToAdd = 2;
  p.giganticToAdd = 1;
  std::string s;
  BuildPlacementText(s, p, 59.5);
  EXPECT_EQ(s,
            "You have:\n\rSmall Ships to add: 5\n\rMedium Ships to add: 3\n\rLarge Ships to add: "
            "2\n\rGigantic Ships to add: 1\n\rCurrent FPS: 60\n\rLMB: place ship \n\rRMB: rotate "
            "ship ");
}

TEST(HudTexts, TurnTextsWithTheHoverOverCellFourSeven) {
  TGameState g;
  g.players[1].score = -15;
  g.players[2].score = 20;
  g.turnTimer = 0.6f;
  const glm::vec3 hover{4.0f, 6.0f, 0.01f};
  std::string s;
  BuildEnemyTurnText(s, g, hover);
  EXPECT_EQ(s,
            "Enemy Turn\n\rEnemy Score: 20\n\rTurn in: 1 seconds\n\rWiating...\n\r(4; 6; "
            "0.00999999977648258)");
  // Just below zero, the timer must still read 0, without a minus sign.
  g.turnTimer = -0.01f;
  BuildYourTurnText(s, g, hover);
  EXPECT_EQ(s, "Your Turn\n\rScore: -15\n\r0\n\rEnemy Score: 20\n\r(4; 6; 0.00999999977648258)");
}

}  // namespace
}  // namespace vantrel
