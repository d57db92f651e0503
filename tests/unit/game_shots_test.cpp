// Both sides' shots: refusals, scoring, marking, turn hand-over and the computer's targeting.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

#include "game/shots.h"
#include "game_test_support.h"

namespace vantrel {
namespace {

using test_support::ExpectSameState;
using test_support::NewGameState;
using test_support::TFakeTimeOfDay;

// The battle with the player on turn and the computer's sea open except for the given ship cell.
TGameState Battle() {
  TGameState state = NewGameState();
  state.gameStarted = true;
  state.playing = true;
  state.players[1].myTurn = true;
  // Differs from the 1.0 that a hand-over sets, so a comparison shows whether a shot touched the
  // timer.
  state.turnTimer = -0.1f;
  return state;
}

TEST(PlayerShot, HitScoresByClassAndKeepsTheTurn) {
  const std::pair<TColor, int> cases[] = {
      {clYellow, 20}, {clGreen, 40}, {clPurple, 60}, {clRed, 80}};
  for (const auto& [code, points] : cases) {
    TGameState state = Battle();
    state.players[1].score = 15;
    state.players[2].board[4][9] = code;
    // Copied before the shot, with only the changing fields set afterwards, so the comparison also
    // proves that the rest, the turn and the timer among them, stays as it was. A clGreen cell,
    // for example, takes the score from 15 to 55.
    TGameState expected = state;
    expected.players[1].score = 15 + points;
    expected.players[1].shotsFired = 1;
    expected.players[2].board[4][9] = clBlue;
    expected.players[2].shotMap[4][9] = clBlue;
    expected.players[2].cellsLeft = kFleetCells - 1;
    EXPECT_EQ(ResolvePlayerShot(state, 4, 9), TShotResult::hit);
    ExpectSameState(state, expected);
  }
}

TEST(PlayerShot, MissCostsFiveAndHandsTheTurnOver) {
  // Rows and columns 0 and 11 lie outside the 1 to 10 that the computer aims at, yet the player's
  // shot there is taken and costs five like any other miss.
  const std::pair<int, int> cells[] = {{3, 4}, {0, 0}, {11, 5}, {5, 11}, {11, 11}, {0, 7}};
  for (const auto& [x, y] : cells) {
    TGameState state = Battle();
    TGameState expected = state;
    expected.players[1].score = -5;
    expected.players[1].shotsFired = 1;
    expected.players[1].myTurn = false;
    expected.players[2].myTurn = true;
    expected.players[2].board[x][y] = cl3DDkShadow;
    expected.players[2].shotMap[x][y] = cl3DDkShadow;
    expected.turnTimer = 1.0f;
    EXPECT_EQ(ResolvePlayerShot(state, x, y), TShotResult::miss) << x << "," << y;
    ExpectSameState(state, expected);
  }
}

TEST(PlayerShot, ACellShotBeforeIsRefused) {
  // clGreen makes the first shot a hit and clSilver a miss, so both marks, clBlue and
  // cl3DDkShadow, are tried as spent cells.
  for (TColor code : {clGreen, clSilver}) {
    TGameState state = Battle();
    state.players[2].board[6][6] = code;
    ASSERT_NE(ResolvePlayerShot(state, 6, 6), TShotResult::refused);
    state.players[1].myTurn = true;  // even back on turn, the cell stays spent
    state.players[2].myTurn = false;
    const TGameState before = state;
    EXPECT_EQ(ResolvePlayerShot(state, 6, 6), TShotResult::refused);
    ExpectSameState(state, before);
  }
}

TEST(PlayerShot, TheHundredthShotIsTheLast) {
  TGameState state = Battle();
  state.players[1].shotsFired = 99;
  // A ship cell, so that the hit keeps the turn and the refusal that follows can only come from
  // the count of 100.
  state.players[2].board[2][2] = clYellow;
  EXPECT_EQ(ResolvePlayerShot(state, 2, 2), TShotResult::hit);
  EXPECT_EQ(state.players[1].shotsFired, 100);
  const TGameState before = state;
  EXPECT_EQ(ResolvePlayerShot(state, 3, 3), TShotResult::refused);
  ExpectSameState(state, before);
}

TEST(PlayerShot, OnlyAPlayerOnTurnWithEveryShotSpentPassesTheTurn) {
  struct TCase {
    int shotsFired;
    bool onTurn;
    bool gameOver;
    bool passes;
  };
  // The turn passes only with at least 100 shots fired, the player on turn and the game still
  // running. 99 shots leave one to fire, and 120 pass just as 100 do.
  const TCase cases[] = {
      {100, true, false, true},   {120, true, false, true}, {99, true, false, false},
      {100, false, false, false}, {100, true, true, false},
  };
  for (const TCase& c : cases) {
    TGameState state = Battle();
    state.players[1].shotsFired = c.shotsFired;
    state.players[1].myTurn = c.onTurn;
    state.players[2].myTurn = !c.onTurn;
    if (c.gameOver) state.players[2].cellsLeft = 0;
    TGameState expected = state;
    if (c.passes) {
      expected.players[1].myTurn = false;
      expected.players[2].myTurn = true;
      expected.turnTimer = 1.0f;
    }
    EXPECT_EQ(PassSpentTurn(state), c.passes) << c.shotsFired << " " << c.onTurn;
    ExpectSameState(state, expected);
  }
}

TEST(PlayerShot, SinkingTheLastShipCellKeepsTheTurn) {
  TGameState state = Battle();
  state.players[2].cellsLeft = 1;
  state.players[2].board[10][1] = clRed;
  EXPECT_EQ(ResolvePlayerShot(state, 10, 1), TShotResult::hit);
  EXPECT_EQ(state.players[2].cellsLeft, 0);
  EXPECT_TRUE(state.players[1].myTurn);
  EXPECT_FALSE(state.players[2].myTurn);
}

// Once either side has no ship cell left, neither side's shot is taken and nothing changes.
TEST(GameOverShots, NoShotIsTakenOnceEitherSideHasLost) {
  for (int loser : {1, 2}) {
    TGameState state = Battle();
    state.players[loser].cellsLeft = 0;
    state.players[2].board[4][4] = clRed;
    state.players[1].board[4][4] = clRed;
    const TGameState before = state;
    EXPECT_EQ(ResolvePlayerShot(state, 4, 4), TShotResult::refused) << loser;
    EXPECT_EQ(ResolvePlayerShot(state, 5, 5), TShotResult::refused) << loser;
    // Puts the computer on turn so that its refusal comes from the ended game. The flag is cleared
    // again below, which lets one comparison cover the calls of both sides.
    state.players[2].myTurn = true;
    TFakeTimeOfDay clock({1000});
    TRandomSource random;
    EXPECT_FALSE(ResolveComputerShot(state, random, clock)) << loser;
    state.players[2].myTurn = false;
    ExpectSameState(state, before);
  }
}

TEST(PlayerShot, CellsOutsideTheFilledAreaAreNoShot) {
  // The values stand on both sides of the limits 0 and 11, and the extremes of int would expose
  // arithmetic done before the range check. Of the 121 pairs, the nine made of 0, 5 and 11 are
  // valid cells and are skipped, which leaves 112 refusals.
  const int values[] = {INT_MIN, -100000, -2, -1, 0, 5, 11, 12, 13, 100000, INT_MAX};
  for (int x : values) {
    for (int y : values) {
      if (x >= 0 && x <= 11 && y >= 0 && y <= 11) continue;
      TGameState state = Battle();
      const TGameState before = state;
      EXPECT_EQ(ResolvePlayerShot(state, x, y), TShotResult::refused) << x << "," << y;
      ExpectSameState(state, before);
    }
  }
}

// The computer on turn with its timer run out.
TGameState ComputerOnTurn() {
  TGameState state = NewGameState();
  state.gameStarted = true;
  state.playing = true;
  state.players[2].myTurn = true;
  state.turnTimer = 0.0f;
  return state;
}

TEST(ComputerShot, TheCellFollowsFromTheReadingAlone) {
  struct Case {
    std::uint32_t reading;
    int x, y;
  };
  // The reading becomes the seed; the first draw gives x and the second y. Reading 0 draws 1/2^32
  // and then 134775814/2^32, about 0.031. Ten times either one rounds to 0, which a shot raises to
  // 1, hence (1, 1).
  const Case cases[] = {{0, 1, 1}, {12345, 4, 3}, {86399999, 7, 10}, {1000, 4, 7}};
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      TGameState state = ComputerOnTurn();
      TFakeTimeOfDay clock({c.reading}, 0);
      // Starting seeds 0 and 777 must lead to the same cell, since the shot reseeds the source
      // from the clock before it draws.
      TRandomSource random(static_cast<std::uint32_t>(repeat * 777));
      const auto shot = ResolveComputerShot(state, random, clock);
      ASSERT_TRUE(shot.has_value());
      EXPECT_EQ(shot->x, c.x) << c.reading;
      EXPECT_EQ(shot->y, c.y) << c.reading;
      EXPECT_EQ(clock.waits, 0);
    }
  }
}

TEST(ComputerShot, HitScoresMarksAndKeepsTheTurnForAnotherSecond) {
  TGameState state = ComputerOnTurn();
  state.players[1].board[4][3] = clGreen;  // the cell of reading 12345
  state.players[2].score = 20;
  TGameState expected = state;
  expected.players[2].score = 60;
  expected.players[2].shotsFired = 1;
  expected.players[1].board[4][3] = clBlue;
  expected.players[1].shotMap[4][3] = clBlue;
  expected.players[1].cellsLeft = kFleetCells - 1;
  // The computer's hit restarts the timer, whereas a player's hit leaves it alone.
  expected.turnTimer = 1.0f;
  TFakeTimeOfDay clock({12345}, 0);
  TRandomSource random;
  const auto shot = ResolveComputerShot(state, random, clock);
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(shot->hit);
  ExpectSameState(state, expected);
}

TEST(ComputerShot, MissCostsFiveAndEndsTheTurnForTwoSeconds) {
  TGameState state = ComputerOnTurn();
  TGameState expected = state;
  expected.players[2].score = -5;
  expected.players[2].shotsFired = 1;
  // Only the computer's flag is cleared, so after its miss neither side is on turn. A player's
  // miss, in contrast, sets the other side's flag at once.
  expected.players[2].myTurn = false;
  expected.players[1].board[7][10] = cl3DDkShadow;
  expected.players[1].shotMap[7][10] = cl3DDkShadow;
  expected.turnTimer = 2.0f;
  TFakeTimeOfDay clock({86399999}, 0);
  TRandomSource random;
  const auto shot = ResolveComputerShot(state, random, clock);
  ASSERT_TRUE(shot.has_value());
  EXPECT_FALSE(shot->hit);
  EXPECT_EQ(shot->x, 7);
  EXPECT_EQ(shot->y, 10);
  ExpectSameState(state, expected);  // players[1].myTurn stays false
}

TEST(ComputerShot, AUsedCellWaitsForTheNextReading) {
  // Readings 0 and 12345 give used cells; a standing clock only moves when waited on.
  TGameState state = ComputerOnTurn();
  // One cell bears the mark of a hit and the other that of a miss, and both count as used. Reading
  // 0 leads to (1, 1), the first wait to 12345 and (4, 3), the second to 1000 and the open cell
  // (4, 7): two waits for a single shot.
  state.players[1].board[1][1] = clBlue;
  state.players[1].board[4][3] = cl3DDkShadow;
  TFakeTimeOfDay clock({0, 12345, 1000}, 0);
  TRandomSource random;
  const auto shot = ResolveComputerShot(state, random, clock);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->x, 4);
  EXPECT_EQ(shot->y, 7);
  EXPECT_EQ(clock.waits, 2);
  EXPECT_EQ(state.players[2].shotsFired, 1);
}

TEST(ComputerShot, AHundredShotsCoverThePlayingAreaOnceAndThenStop) {
  TGameState state = ComputerOnTurn();
  TFakeTimeOfDay clock({500}, 1);
  TRandomSource random;
  std::set<std::pair<int, int>> shotCells;
  for (int i = 0; i < kMaxShots; ++i) {
    // A miss clears the computer's myTurn and sets the timer to 2.0, and this loop resets neither.
    // It therefore relies on ResolveComputerShot taking a shot without looking at them; waiting
    // for the turn and the timer is up to the caller.
    const auto shot = ResolveComputerShot(state, random, clock);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(shot->x >= 1 && shot->x <= 10 && shot->y >= 1 && shot->y <= 10);
    EXPECT_TRUE(shotCells.insert({shot->x, shot->y}).second) << "shot twice";
  }
  EXPECT_EQ(state.players[2].shotsFired, 100);
  // 100 misses at five points each, so no ship stood on the player's board.
  EXPECT_EQ(state.players[2].score, -500);
  // The outer ring is never a target for the computer, so all four sides must still have their
  // first colour.
  for (int i = 0; i <= 11; ++i) {
    EXPECT_EQ(state.players[1].board[0][i], clSilver);
    EXPECT_EQ(state.players[1].board[11][i], clSilver);
    EXPECT_EQ(state.players[1].board[i][0], clSilver);
    EXPECT_EQ(state.players[1].board[i][11], clSilver);
  }
  const TGameState before = state;
  const int reads = clock.reads;
  EXPECT_FALSE(ResolveComputerShot(state, random, clock).has_value());
  ExpectSameState(state, before);
  // The refusal comes before the clock is read.
  EXPECT_EQ(clock.reads, reads);
}

TEST(ComputerShot, NoFreeCellMeansNoShotRatherThanAnEndlessSearch) {
  TGameState state = ComputerOnTurn();
  for (int x = 1; x <= 10; ++x) {
    // The cells are filled without firing, so shotsFired and cellsLeft would both still allow a
    // shot, and only the lack of a free cell can stop it. A search that went on until it met an
    // open cell would never end here, whatever the clock read.
    for (int y = 1; y <= 10; ++y) state.players[1].board[x][y] = cl3DDkShadow;
  }
  const TGameState before = state;
  TFakeTimeOfDay clock({1}, 0);
  TRandomSource random;
  EXPECT_FALSE(ResolveComputerShot(state, random, clock).has_value());
  ExpectSameState(state, before);
}

}  // namespace
}  // namespace vantrel
