// The computer's fleet layout: its own placement table, the shape of the fleet it lays out, the
// draw of the first shooter, and waiting for the clock instead of repeating a candidate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/computer_fleet.h"
#include "game/placement.h"
#include "game_test_support.h"

namespace vantrel {
namespace {

using test_support::Contains;
using test_support::ExpectSameState;
using test_support::NewGameState;
using test_support::SameGrid;
using test_support::TFakeTimeOfDay;

// The state at the end of the player's placement: the player's counters all 0.
TGameState StateAfterPlayerPlacement() {
  TGameState state = NewGameState();
  TPlayerState& p = state.players[1];
  p.smallToAdd = p.mediumToAdd = p.largeToAdd = p.giganticToAdd = 0;
  p.myTurn = true;
  state.gameStarted = true;
  return state;
}

// The seed whose next draw gives `target`, so that a clock reading can force a draw.
std::uint32_t ReadingBeforeDraw(std::uint32_t target) {
  std::uint32_t inverse = TRandomSource::kMultiplier;  // Newton's iteration for 1/m mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - TRandomSource::kMultiplier * inverse;
  return (target - 1u) * inverse;
}

struct RuleCase {
  TShipClass shipClass;
  bool rotated;
  int minX, maxX, minY, maxY;
  TCell anchor;
  std::vector<TCell> shipCells;  // in marker order
  std::vector<TCell> further;
};

// The computer's table at anchors that reach the open-water ring where the row allows it.
const RuleCase kComputerRules[] = {
    {TShipClass::small,
     false,
     1,
     10,
     1,
     10,
     {1, 10},
     {{1, 10}},
     {{0, 10}, {2, 10}, {1, 9}, {1, 11}}},
    {TShipClass::medium,
     false,
     1,
     8,
     1,
     10,
     {8, 1},
     {{8, 1}, {9, 1}},
     {{7, 1}, {10, 1}, {8, 0}, {8, 2}}},
    {TShipClass::medium,
     true,
     1,
     10,
     2,
     10,
     {10, 2},
     {{10, 2}, {10, 1}},
     {{10, 3}, {10, 0}, {9, 2}, {11, 2}}},
    {TShipClass::large,
     false,
     3,
     10,
     1,
     10,
     {3, 5},
     {{3, 5}, {1, 5}, {2, 5}},
     {{4, 5}, {0, 5}, {3, 4}, {3, 6}}},
    {TShipClass::large,
     true,
     1,
     10,
     3,
     10,
     {4, 3},
     {{4, 3}, {4, 2}, {4, 1}},
     {{4, 4}, {3, 3}, {5, 3}}},
    {TShipClass::gigantic,
     false,
     4,
     10,
     1,
     10,
     {10, 7},
     {{10, 7}, {9, 7}, {8, 7}, {7, 7}},
     {{11, 7}}},
    {TShipClass::gigantic,
     true,
     1,
     10,
     4,
     10,
     {6, 4},
     {{6, 4}, {6, 3}, {6, 2}, {6, 1}},
     {{6, 0}, {5, 4}, {7, 4}}},
};

TEST(ComputerShipRules, EachRowTakesItsAnchorRangeAndTestsItsListedCells) {
  for (const RuleCase& c : kComputerRules) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.shipClass) << " rotated " << c.rotated);
    const TShipRule& rule = ComputerShipRule(c.shipClass, c.rotated);
    TGrid empty = {};
    FillOpenWater(empty);
    for (int x = -2; x <= 13; ++x) {
      for (int y = -2; y <= 13; ++y) {
        const bool inRange = x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
        EXPECT_EQ(ShipFits(empty, rule, x, y), inRange) << x << "," << y;
      }
    }
    // Blocking one cell at a time refuses the anchor exactly for the ship and listed cells.
    for (int bx = 0; bx <= 11; ++bx) {
      for (int by = 0; by <= 11; ++by) {
        TGrid board = empty;
        board[bx][by] = clGreen;
        const bool listed = Contains(c.shipCells, {bx, by}) || Contains(c.further, {bx, by});
        EXPECT_EQ(ShipFits(board, rule, c.anchor.x, c.anchor.y), !listed) << bx << "," << by;
      }
    }
    TPlayerState side;
    ResetPlayerForNewGame(side);
    const TPlacedShip ship = PutShip(side, c.shipClass, rule, c.anchor.x, c.anchor.y);
    ASSERT_EQ(ship.cellCount, static_cast<int>(c.shipCells.size()));
    for (int k = 0; k < ship.cellCount; ++k) EXPECT_EQ(ship.cells[k], c.shipCells[k]);
  }
}

// Where the computer's rules and the player's part: the same board and anchor, different answers.
TEST(ComputerShipRules, DifferFromThePlayersWhereTheTablesDo) {
  struct Case {
    TShipClass shipClass;
    bool rotated;
    TCell anchor;
    TCell blocked;  // a cell taken by another ship; (0, 0) leaves the sea open
    bool playerFits, computerFits;
  };
  const Case cases[] = {
      // A medium ship along X may start at 9 for the player, at most at 8 for the computer.
      {TShipClass::medium, false, {9, 5}, {0, 0}, true, false},
      // A large ship along X: the player's anchor is its middle, the computer's its end.
      {TShipClass::large, false, {2, 5}, {0, 0}, true, false},
      {TShipClass::large, false, {10, 5}, {0, 0}, false, true},
      {TShipClass::large, true, {5, 10}, {0, 0}, false, true},
      // The computer's gigantic ship along X looks only beyond its anchor end.
      {TShipClass::gigantic, false, {5, 5}, {5, 4}, false, true},
      {TShipClass::gigantic, false, {5, 5}, {1, 5}, false, true},
      // The computer's large ship along Y does not look beyond its far end.
      {TShipClass::large, true, {5, 5}, {5, 2}, true, true},
      {TShipClass::large, true, {5, 5}, {5, 7}, false, true},
      // Alike where the tables agree.
      {TShipClass::small, false, {1, 1}, {2, 1}, false, false},
      {TShipClass::medium, true, {5, 5}, {0, 0}, true, true},
  };
  for (const Case& c : cases) {
    TGrid board = {};
    FillOpenWater(board);
    if (c.blocked.x != 0 || c.blocked.y != 0) board[c.blocked.x][c.blocked.y] = clGreen;
    EXPECT_EQ(ShipFits(board, PlayerShipRule(c.shipClass, c.rotated), c.anchor.x, c.anchor.y),
              c.playerFits)
        << static_cast<int>(c.shipClass) << " " << c.rotated << " at " << c.anchor.x << ","
        << c.anchor.y;
    EXPECT_EQ(ShipFits(board, ComputerShipRule(c.shipClass, c.rotated), c.anchor.x, c.anchor.y),
              c.computerFits)
        << static_cast<int>(c.shipClass) << " " << c.rotated << " at " << c.anchor.x << ","
        << c.anchor.y;
  }
}

TEST(ComputerShipRules, OrientationThresholdIsFiftyForShortShipsAndFiftyOneForLong) {
  const double exactlyFifty = 0.5;
  const double justBelow = 0.49999;
  const double aboveFiftyOne = 0.5100001;
  for (TShipClass shipClass : kShipClasses) {
    const bool longShip = shipClass == TShipClass::large || shipClass == TShipClass::gigantic;
    EXPECT_EQ(ComputerShipRotated(shipClass, exactlyFifty), longShip);
    EXPECT_TRUE(ComputerShipRotated(shipClass, justBelow));
    EXPECT_FALSE(ComputerShipRotated(shipClass, aboveFiftyOne));
  }
}

TEST(WhoFiresFirst, BelowFiftyOneThePlayerKeepsTheTurn) {
  TGameState state = StateAfterPlayerPlacement();
  state.players[2].myTurn = true;
  state.turnTimer = -0.25f;
  TFakeTimeOfDay clock({ReadingBeforeDraw(2190433320u)});  // 100u just below 51
  TRandomSource random;
  EXPECT_FALSE(DrawWhoFiresFirst(state, random, clock));
  EXPECT_TRUE(state.players[1].myTurn);
  EXPECT_FALSE(state.players[2].myTurn);
  EXPECT_EQ(state.turnTimer, -0.25f);
}

TEST(WhoFiresFirst, FromFiftyOneTheComputerOpens) {
  TGameState state = StateAfterPlayerPlacement();
  TFakeTimeOfDay clock({ReadingBeforeDraw(2190433321u)});  // 100u just above 51
  TRandomSource random;
  EXPECT_TRUE(DrawWhoFiresFirst(state, random, clock));
  EXPECT_FALSE(state.players[1].myTurn);
  EXPECT_TRUE(state.players[2].myTurn);
  EXPECT_EQ(state.turnTimer, 1.0f);
}

TEST(ComputerFleet, RefusedWhileThePlayerIsStillPlacing) {
  for (int which = 0; which < 4; ++which) {
    TGameState state = StateAfterPlayerPlacement();
    ShipsToAdd(state.players[1], kShipClasses[which]) = 1;
    state.players[2].board[3][3] = clBlue;
    const TGameState before = state;
    TFakeTimeOfDay clock({1000}, 1);
    TRandomSource random(99);
    EXPECT_FALSE(LayOutComputerFleet(state, random, clock).has_value());
    ExpectSameState(state, before);
    EXPECT_EQ(random.Seed(), 99u);
    EXPECT_EQ(clock.reads, 0);
  }
}

// The fleet as laid out: 21 ship cells, each ship a straight run of its length in the playing
// area, its markers on its cells, everything else of 0..11 open water.
void ExpectWellFormedFleet(const TGameState& state, const TComputerFleet& fleet) {
  const TPlayerState& computer = state.players[2];
  TGrid expected = {};
  FillOpenWater(expected);
  int move = 0;
  for (TShipClass shipClass : kShipClasses) {
    const int ships = shipClass == TShipClass::small    ? 5
                      : shipClass == TShipClass::medium ? 3
                      : shipClass == TShipClass::large  ? 2
                                                        : 1;
    for (int n = ships; n >= 1; --n) {
      std::vector<TCell> cells;
      for (int k = 1; k <= ShipLength(shipClass); ++k, ++move) {
        const TMarkerMove& m = fleet.markerMoves[move];
        EXPECT_EQ(m.shipClass, shipClass);
        EXPECT_EQ(m.shipNumber, n);
        EXPECT_EQ(m.k, k);
        EXPECT_TRUE(m.x >= 1 && m.x <= 10 && m.y >= 1 && m.y <= 10) << m.x << "," << m.y;
        EXPECT_NE(expected[m.x][m.y], ShipColour(shipClass)) << "cell used twice";
        expected[m.x][m.y] = ShipColour(shipClass);
        cells.push_back({m.x, m.y});
      }
      const auto [minX, maxX] = std::minmax_element(cells.begin(), cells.end(),
                                                    [](TCell a, TCell b) { return a.x < b.x; });
      const auto [minY, maxY] = std::minmax_element(cells.begin(), cells.end(),
                                                    [](TCell a, TCell b) { return a.y < b.y; });
      const int spanX = maxX->x - minX->x, spanY = maxY->y - minY->y;
      const int length = ShipLength(shipClass);
      EXPECT_TRUE((spanX == 0 && spanY == length - 1) || (spanY == 0 && spanX == length - 1));
      if (shipClass == TShipClass::medium && spanY == 0) {
        EXPECT_LE(maxX->x, 9);
      }
    }
  }
  EXPECT_TRUE(SameGrid(computer.board, expected));
  TGrid open = {};
  FillOpenWater(open);
  EXPECT_TRUE(SameGrid(computer.shotMap, open));
  EXPECT_EQ(computer.smallToAdd, 5);
  EXPECT_EQ(computer.mediumToAdd, 3);
  EXPECT_EQ(computer.largeToAdd, 2);
  EXPECT_EQ(computer.giganticToAdd, 1);
}

TEST(ComputerFleet, LaysOutTheWholeFleetOnACleanSea) {
  for (std::uint32_t start : {0u, 1u, 999u, 43200000u, 86399999u}) {
    for (int readsPerReading : {1, 2, 5}) {
      SCOPED_TRACE(::testing::Message() << start << " / " << readsPerReading);
      TGameState state = StateAfterPlayerPlacement();
      // Left-overs that the layout must clear: shots and ships of an earlier attempt.
      state.players[2].board[4][4] = clRed;
      state.players[2].shotMap[7][7] = clBlue;
      TFakeTimeOfDay clock({start}, readsPerReading);
      TRandomSource random;
      const auto fleet = LayOutComputerFleet(state, random, clock);
      ASSERT_TRUE(fleet.has_value());
      ExpectWellFormedFleet(state, *fleet);
      EXPECT_EQ(fleet->computerFiresFirst, state.players[2].myTurn);
      EXPECT_NE(state.players[1].myTurn, state.players[2].myTurn);
      EXPECT_FALSE(state.playing);  // the form sets it
    }
  }
}

// The layout as a loop that re-seeds from the clock before every orientation draw and simply
// tries again: what the waiting layout must reproduce.
struct SpinningResult {
  TGrid board;
  std::vector<TCell> placedAnchors;
  bool rotated;
  std::uint32_t seed;
};

SpinningResult SpinningLayout(ITimeOfDayClock& clock) {
  TPlayerState computer;
  ResetPlayerForNewGame(computer);
  TRandomSource random;
  random.Randomize(clock);
  SpinningResult result;
  for (TShipClass shipClass : kShipClasses) {
    while (ShipsToAdd(computer, shipClass) > 0) {
      const int x = BoardCoordinate(random.Draw());
      const int y = BoardCoordinate(random.Draw());
      random.Randomize(clock);
      const bool longShip = shipClass == TShipClass::large || shipClass == TShipClass::gigantic;
      computer.rotated = PercentBelow(random.Draw(), longShip ? 51 : 50);
      const TShipRule& rule = ComputerShipRule(shipClass, computer.rotated);
      if (!ShipFits(computer.board, rule, x, y)) continue;
      PutShip(computer, shipClass, rule, x, y);
      result.placedAnchors.push_back({x, y});
    }
  }
  result.board = computer.board;
  result.rotated = computer.rotated;
  result.seed = random.Seed();
  return result;
}

// Readings that jump about, so that neighbouring readings share no structure.
std::vector<std::uint32_t> ScatteredReadings(std::uint32_t salt) {
  std::vector<std::uint32_t> readings;
  for (std::uint32_t i = 0; i < 4000; ++i)
    readings.push_back((salt * 7919u + i * 2654435761u) % 86400000u);
  return readings;
}

TEST(ComputerFleet, WaitingGivesTheCandidatesOfTheSpinningLoop) {
  // A reading held for `readsPerReading` reads stands for a millisecond in which the spinning
  // loop manages that many tries; the waiting layout sees the same clock and may only skip
  // tries that repeat. 1000 reads are more than any one reading can use without repeating.
  for (std::uint32_t salt = 0; salt < 8; ++salt) {
    for (int readsPerReading : {1, 2, 3, 4, 7, 1000}) {
      SCOPED_TRACE(::testing::Message() << salt << " / " << readsPerReading);
      TFakeTimeOfDay spinningClock(ScatteredReadings(salt), readsPerReading);
      const SpinningResult expected = SpinningLayout(spinningClock);

      TGameState state = StateAfterPlayerPlacement();
      TFakeTimeOfDay clock(ScatteredReadings(salt), readsPerReading);
      TRandomSource random;
      const auto fleet = LayOutComputerFleet(state, random, clock);
      ASSERT_TRUE(fleet.has_value());
      EXPECT_TRUE(SameGrid(state.players[2].board, expected.board));
      EXPECT_EQ(state.players[2].rotated, expected.rotated);
      std::vector<TCell> anchors;
      for (int i = 0; i < kFleetCells;) {
        const TMarkerMove& m = fleet->markerMoves[i];
        anchors.push_back({m.x, m.y});
        i += ShipLength(m.shipClass);
      }
      EXPECT_EQ(anchors, expected.placedAnchors);
      if (readsPerReading == 1) {
        EXPECT_EQ(clock.waits, 0);
      }
    }
  }
}

TEST(ComputerFleet, AStandingClockIsWaitedOnNotSpunOn) {
  // The reading changes only when the layout waits; a loop that tried again without waiting
  // would never end.
  TGameState state = StateAfterPlayerPlacement();
  TFakeTimeOfDay clock(ScatteredReadings(9), 0);
  TRandomSource random;
  const auto fleet = LayOutComputerFleet(state, random, clock);
  ASSERT_TRUE(fleet.has_value());
  ExpectWellFormedFleet(state, *fleet);
  EXPECT_GT(clock.waits, 0);

  // The same as the spinning loop would do with every reading held long enough.
  TFakeTimeOfDay spinningClock(ScatteredReadings(9), 1000);
  EXPECT_TRUE(SameGrid(state.players[2].board, SpinningLayout(spinningClock).board));
}

}  // namespace
}  // namespace vantrel
