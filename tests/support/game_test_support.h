// Test helpers for the game rules: a field-by-field state check and a new game's state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fake_clocks.h"
#include "game/game_state.h"
#include "game/ship_rules.h"

namespace vantrel::test_support {

inline bool SameGrid(const TGrid& a, const TGrid& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void ExpectSameSide(const TPlayerState& a, const TPlayerState& b) {
  EXPECT_EQ(a.smallToAdd, b.smallToAdd);
  EXPECT_EQ(a.mediumToAdd, b.mediumToAdd);
  EXPECT_EQ(a.largeToAdd, b.largeToAdd);
  EXPECT_EQ(a.giganticToAdd, b.giganticToAdd);
  EXPECT_EQ(a.cellsLeft, b.cellsLeft);
  EXPECT_EQ(a.rotated, b.rotated);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.myTurn, b.myTurn);
  EXPECT_TRUE(SameGrid(a.board, b.board));
  EXPECT_TRUE(SameGrid(a.shotMap, b.shotMap));
  EXPECT_EQ(a.shotsFired, b.shotsFired);
}

// Every field of the rules' state is as in `expected`.
inline void ExpectSameState(const TGameState& a, const TGameState& expected) {
  ExpectSameSide(a.players[1], expected.players[1]);
  ExpectSameSide(a.players[2], expected.players[2]);
  EXPECT_EQ(a.playing, expected.playing);
  EXPECT_EQ(a.hoverX, expected.hoverX);
  EXPECT_EQ(a.hoverY, expected.hoverY);
  EXPECT_EQ(a.turnTimer, expected.turnTimer);
  EXPECT_EQ(a.placeSmall, expected.placeSmall);
  EXPECT_EQ(a.placeMedium, expected.placeMedium);
  EXPECT_EQ(a.placeLarge, expected.placeLarge);
  EXPECT_EQ(a.placeGigantic, expected.placeGigantic);
  EXPECT_EQ(a.gameStarted, expected.gameStarted);
}

inline bool Contains(const std::vector<TCell>& cells, TCell cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// Both sides as start-up leaves them, the turn timer at 2.0.
inline TGameState NewGameState() {
  TGameState state;
  ResetPlayerForNewGame(state.players[1]);
  ResetPlayerForNewGame(state.players[2]);
  state.turnTimer = 2.0f;
  return state;
}

}  // namespace vantrel::test_support
