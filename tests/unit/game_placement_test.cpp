// The player's fleet placement: footprints, free-water tests, anchor ranges, counters, class
// choice and ghost outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "game/placement.h"
#include "game_test_support.h"

namespace vantrel {
namespace {

using test_support::Contains;
using test_support::ExpectSameState;
using test_support::NewGameState;
using test_support::SameGrid;

// These tests check how player 1's ships are placed: which cells a ship covers, which cells must
// be free, where its anchor may lie, and how counters, class flags and orientation steer the
// result. PlacingState prepares a started game with exactly one class flag set and the wanted
// orientation, and PlacePlayerShip then tries an anchor cell. A success changes the board and
// lowers a counter, so the sweeps build a fresh state for each try. A refusal has to leave the
// state as it was, which several tests check against a copy taken beforehand. The last tests cover
// class choice, ghost outlines and marker lookup.
TGameState PlacingState(TShipClass shipClass, bool rotated) {
  TGameState state = NewGameState();
  state.gameStarted = true;
  state.players[1].rotated = rotated;
  state.placeSmall = shipClass == TShipClass::small;
  state.placeMedium = shipClass == TShipClass::medium;
  state.placeLarge = shipClass == TShipClass::large;
  state.placeGigantic = shipClass == TShipClass::gigantic;
  return state;
}

// One expected placement on an otherwise open sea. The two lists serve different tests: occupied
// gives the cells that take the ship's colour, tested gives the cells that refuse the ship when
// something else is there.
struct FootprintCase {
  TShipClass shipClass;
  bool rotated;
  TCell anchor;
  // The anchor comes first. A large ship's anchor is its middle, so at (5, 8) along X the order is
  // (5, 8), (6, 8), (4, 8).
  std::vector<TCell> occupied;  // in marker order
  // Holds the ship's own cells, the cell past each end and the two cells beside the anchor, but
  // not those beside the rest of the hull. A medium ship at (2, 3) lists (2, 2) and (2, 4), not
  // (3, 2) or (3, 4).
  std::vector<TCell> tested;
};

// Several anchors lie near an edge so that the tested cells reach rows or columns 0 and 11,
// outside the playing area: the gigantic ship at (10, 10) needs (11, 10) and (10, 11) to be free.
const FootprintCase kFootprints[] = {
    {TShipClass::small, false, {5, 5}, {{5, 5}}, {{4, 5}, {6, 5}, {5, 4}, {5, 6}, {5, 5}}},
    {TShipClass::small, true, {5, 5}, {{5, 5}}, {{4, 5}, {6, 5}, {5, 4}, {5, 6}, {5, 5}}},
    {TShipClass::medium,
     false,
     {2, 3},
     {{2, 3}, {3, 3}},
     {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {2, 2}, {2, 4}}},
    {TShipClass::medium,
     true,
     {8, 2},
     {{8, 2}, {8, 1}},
     {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {7, 2}, {9, 2}}},
    {TShipClass::large,
     false,
     {5, 8},
     {{5, 8}, {6, 8}, {4, 8}},
     {{3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {5, 7}, {5, 9}}},
    {TShipClass::large,
     true,
     {2, 7},
     {{2, 7}, {2, 6}, {2, 8}},
     {{2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {1, 7}, {3, 7}}},
    {TShipClass::gigantic,
     false,
     {10, 10},
     {{10, 10}, {9, 10}, {8, 10}, {7, 10}},
     {{6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}, {11, 10}, {10, 9}, {10, 11}}},
    {TShipClass::gigantic,
     true,
     {1, 4},
     {{1, 4}, {1, 3}, {1, 2}, {1, 1}},
     {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 4}, {2, 4}}},
};

TEST(PlayerPlacement, PlacesTheFootprintInMarkerOrder) {
  for (const FootprintCase& c : kFootprints) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.shipClass) << " rotated " << c.rotated);
    TGameState state = PlacingState(c.shipClass, c.rotated);
    // Read before placing, because the ship's number is the counter's value before the drop: the
    // first of five small ships is number 5 and leaves 4.
    const int before = ShipsToAdd(state.players[1], c.shipClass);
    const std::optional<TPlacedShip> ship = PlacePlayerShip(state, c.anchor.x, c.anchor.y);
    ASSERT_TRUE(ship.has_value());
    EXPECT_EQ(ship->shipClass, c.shipClass);
    EXPECT_EQ(ship->shipNumber, before);
    EXPECT_EQ(ShipsToAdd(state.players[1], c.shipClass), before - 1);
    // Stops the test on a wrong count, since the loop below indexes the expected list by the
    // ship's own cell count.
    ASSERT_EQ(ship->cellCount, static_cast<int>(c.occupied.size()));
    for (int k = 0; k < ship->cellCount; ++k) EXPECT_EQ(ship->cells[k], c.occupied[k]);
    for (int x = 0; x <= 11; ++x) {
      for (int y = 0; y <= 11; ++y) {
        // The whole 12 by 12 grid is compared, so a cell coloured outside the footprint fails as
        // surely as one left as water.
        const TColor expected = Contains(c.occupied, {x, y}) ? ShipColour(c.shipClass) : clSilver;
        EXPECT_EQ(state.players[1].board[x][y], expected) << x << "," << y;
      }
    }
  }
}

// Each cell of the sea in turn is taken by another ship; the placement must be refused exactly
// when that cell belongs to the test set.
TEST(PlayerPlacement, TestsExactlyTheFreeWaterSet) {
  for (const FootprintCase& c : kFootprints) {
    for (int bx = 0; bx <= 11; ++bx) {
      for (int by = 0; by <= 11; ++by) {
        TGameState state = PlacingState(c.shipClass, c.rotated);
        // Just one cell is taken on each fresh board, so a refusal can be traced to that cell
        // alone.
        state.players[1].board[bx][by] = clRed;
        const TGameState before = state;
        const bool placed = PlacePlayerShip(state, c.anchor.x, c.anchor.y).has_value();
        // Checked in both directions: a missing test lets a ship through, and an extra one refuses
        // a ship that should fit.
        EXPECT_EQ(placed, !Contains(c.tested, {bx, by}))
            << static_cast<int>(c.shipClass) << " rotated " << c.rotated << " blocked " << bx << ","
            << by;
        if (!placed) ExpectSameState(state, before);
      }
    }
  }
}

TEST(PlayerPlacement, AnchorRangesOnAnEmptySea) {
  struct Case {
    TShipClass shipClass;
    bool rotated;
    int minX, maxX, minY, maxY;
  };
  // The limits follow from the cells covered, which must stay within 1 to 10. A medium ship along
  // X covers x and x + 1, so its anchor stops at 9; a gigantic one covers x - 3 to x, so it starts
  // at 4.
  const Case cases[] = {
      {TShipClass::small, false, 1, 10, 1, 10},    {TShipClass::small, true, 1, 10, 1, 10},
      {TShipClass::medium, false, 1, 9, 1, 10},    {TShipClass::medium, true, 1, 10, 2, 10},
      {TShipClass::large, false, 2, 9, 1, 10},     {TShipClass::large, true, 1, 10, 2, 9},
      {TShipClass::gigantic, false, 4, 10, 1, 10}, {TShipClass::gigantic, true, 1, 10, 4, 10},
  };
  for (const Case& c : cases) {
    // The sweep runs past the grid on both sides, so anchors whose cells have no place in the
    // array are tried too.
    for (int x = -2; x <= 13; ++x) {
      for (int y = -2; y <= 13; ++y) {
        TGameState state = PlacingState(c.shipClass, c.rotated);
        const bool inRange = x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
        EXPECT_EQ(PlacePlayerShip(state, x, y).has_value(), inRange)
            << static_cast<int>(c.shipClass) << " rotated " << c.rotated << " at " << x << "," << y;
      }
    }
  }
}

TEST(PlayerPlacement, ExtremeCellsAreRefusedWithoutReadingTheGrid) {
  // None of these values lies in 1 to 10, so every pair must be refused. At INT_MIN and INT_MAX
  // even a neighbour's coordinate would overflow, so the range has to be checked before any
  // neighbour is computed or any cell is read.
  const int values[] = {INT_MIN, INT_MIN + 1, -100000, -1, 0, 11, 12, 100000, INT_MAX - 1, INT_MAX};
  for (TShipClass shipClass : kShipClasses) {
    for (bool rotated : {false, true}) {
      for (int x : values) {
        for (int y : values) {
          TGameState state = PlacingState(shipClass, rotated);
          const TGameState before = state;
          EXPECT_FALSE(PlacePlayerShip(state, x, y).has_value()) << x << "," << y;
          ExpectSameState(state, before);
        }
      }
    }
  }
}

TEST(PlayerPlacement, NothingPlacedWithoutAClassOrWithItsCounterSpent) {
  TGameState noClass = NewGameState();
  const TGameState before = noClass;
  EXPECT_FALSE(PlacePlayerShip(noClass, 5, 5).has_value());
  ExpectSameState(noClass, before);

  // The flag still says medium in the frame after the last medium ship was placed.
  TGameState spent = PlacingState(TShipClass::medium, false);
  // The anchor (5, 5) would fit on this empty sea, so the spent counter is the only reason for a
  // refusal.
  spent.players[1].mediumToAdd = 0;
  const TGameState spentBefore = spent;
  EXPECT_FALSE(PlacePlayerShip(spent, 5, 5).has_value());
  ExpectSameState(spent, spentBefore);
}

TEST(PlayerPlacement, ShipsAreNumberedByTheCounterBeforeItDrops) {
  TGameState state = PlacingState(TShipClass::small, false);
  for (int expected = 5; expected >= 1; --expected) {
    // Gives x = 1, 3, 5, 7, 9 as the number falls from 5 to 1. The free cell between neighbours
    // keeps each ship clear of the last one's tested cells.
    const auto ship = PlacePlayerShip(state, 2 * (6 - expected) - 1, 1);
    ASSERT_TRUE(ship.has_value());
    EXPECT_EQ(ship->shipNumber, expected);
  }
  EXPECT_EQ(state.players[1].smallToAdd, 0);
  // Cell (5, 8) is far from the row of ships, so this refusal comes from the counter and not from
  // the water test.
  EXPECT_FALSE(PlacePlayerShip(state, 5, 8).has_value());
}

TEST(PlayerPlacement, NeighboursOfAMediumShip) {
  struct Case {
    TShipClass shipClass;
    TCell anchor;
    bool fits;
  };
  // All cases are measured against a ship on (2, 3) and (3, 3). Contact is judged from the new
  // ship's anchor and ends, so some touching ships are still accepted, while an anchor directly
  // beside or a ship end to end is refused.
  const Case cases[] = {
      {TShipClass::medium, {1, 4}, true},   // its cell (2, 4) lies beside (2, 3)
      {TShipClass::medium, {2, 4}, false},  // anchor beside an occupied cell
      {TShipClass::medium, {3, 4}, false}, {TShipClass::medium, {4, 3}, false},  // end to end
      {TShipClass::small, {4, 4}, true},                                         // diagonal contact
  };
  for (const Case& c : cases) {
    TGameState state = PlacingState(TShipClass::medium, false);
    ASSERT_TRUE(PlacePlayerShip(state, 2, 3).has_value());
    // The flags are switched by hand on the same state, so the first ship stays on the board while
    // the second may be of another class.
    state.placeMedium = c.shipClass == TShipClass::medium;
    state.placeSmall = c.shipClass == TShipClass::small;
    EXPECT_EQ(PlacePlayerShip(state, c.anchor.x, c.anchor.y).has_value(), c.fits)
        << c.anchor.x << "," << c.anchor.y;
  }
}

TEST(PlayerPlacement, TurningChangesTheNextShipsAxis) {
  TGameState once = PlacingState(TShipClass::medium, false);
  TurnPlayerShip(once);
  const auto alongY = PlacePlayerShip(once, 5, 5);
  ASSERT_TRUE(alongY.has_value());
  // One turn moves the second cell from (6, 5) to (5, 4); the second turn below brings it back to
  // (6, 5).
  EXPECT_EQ(alongY->cells[1], (TCell{5, 4}));

  TGameState twice = PlacingState(TShipClass::medium, false);
  TurnPlayerShip(twice);
  TurnPlayerShip(twice);
  const auto alongX = PlacePlayerShip(twice, 5, 5);
  ASSERT_TRUE(alongX.has_value());
  EXPECT_EQ(alongX->cells[1], (TCell{6, 5}));
}

TEST(PlayerPlacement, SweepingALinePlacesEveryOtherCell) {
  TGameState state = PlacingState(TShipClass::small, false);
  std::vector<int> placedAt;
  for (int x = 1; x <= 10; ++x) {
    // After a ship at x = 1, x = 2 is refused because its neighbour is taken, and x = 3 fits
    // again. The five hits also use up all five small ships.
    if (PlacePlayerShip(state, x, 6)) placedAt.push_back(x);
  }
  EXPECT_EQ(placedAt, (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST(PlayerPlacement, ClassChoiceTakesTheSmallestClassLeft) {
  struct Case {
    int small, medium, large, gigantic;
    bool flags[4];  // expected placeSmall, placeMedium, placeLarge, placeGigantic
  };
  const Case cases[] = {
      {5, 3, 2, 1, {true, false, false, false}}, {1, 0, 0, 1, {true, false, false, false}},
      {0, 3, 2, 1, {false, true, false, false}}, {0, 0, 2, 1, {false, false, true, false}},
      {0, 0, 0, 1, {false, false, false, true}}, {0, 1, 0, 0, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    TGameState state = NewGameState();
    // Two flags are set beforehand so that the choice must clear stale ones as well as set the
    // right one. With counters 0, 3, 2, 1 both have to go and medium alone remains.
    state.placeGigantic = true;
    state.placeSmall = true;
    TPlayerState& p = state.players[1];
    p.smallToAdd = c.small;
    p.mediumToAdd = c.medium;
    p.largeToAdd = c.large;
    p.giganticToAdd = c.gigantic;
    ChooseShipClass(state);
    const bool got[4] = {state.placeSmall, state.placeMedium, state.placeLarge,
                         state.placeGigantic};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.flags[i]) << c.small << c.medium << i;
  }
}

TEST(PlayerPlacement, ClassFlagsStayOnceAllCountersAreZero) {
  TGameState state = NewGameState();
  TPlayerState& p = state.players[1];
  // With no ship left there is no class to choose, so ChooseShipClass must leave the flags alone,
  // even this pair that it would not set together.
  p.smallToAdd = p.mediumToAdd = p.largeToAdd = p.giganticToAdd = 0;
  state.placeGigantic = true;
  state.placeMedium = true;
  ChooseShipClass(state);
  EXPECT_FALSE(state.placeSmall);
  EXPECT_TRUE(state.placeMedium);
  EXPECT_FALSE(state.placeLarge);
  EXPECT_TRUE(state.placeGigantic);
  EXPECT_TRUE(FleetComplete(p));
  // When two flags are set, the smaller class wins: medium is reported although gigantic is set
  // too.
  EXPECT_EQ(SelectedShipClass(state), TShipClass::medium);
}

TEST(PlayerPlacement, GhostOutlinesByClassAndOrientation) {
  struct Case {
    TShipClass shipClass;
    bool rotated;
    // One entry for each cell a ship can have besides its anchor, as offsets from the anchor in
    // marker order. A large ship along X gives +1 and then -1, and its third outline stays
    // unmoved.
    TGhostOutline sel[3];
  };
  const TGhostOutline still = {false, {}};
  const Case cases[] = {
      {TShipClass::small, false, {still, still, still}},
      {TShipClass::small, true, {still, still, still}},
      {TShipClass::medium, false, {{true, {1, 0}}, still, still}},
      {TShipClass::medium, true, {{true, {0, -1}}, still, still}},
      {TShipClass::large, false, {{true, {1, 0}}, {true, {-1, 0}}, still}},
      {TShipClass::large, true, {{true, {0, -1}}, {true, {0, 1}}, still}},
      {TShipClass::gigantic, false, {{true, {-1, 0}}, {true, {-2, 0}}, {true, {-3, 0}}}},
      {TShipClass::gigantic, true, {{true, {0, -1}}, {true, {0, -2}}, {true, {0, -3}}}},
  };
  for (const Case& c : cases) {
    const auto outlines = GhostOutlines(c.shipClass, c.rotated);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(outlines[i].moved, c.sel[i].moved) << static_cast<int>(c.shipClass) << i;
      // An outline that is not moved has no meaningful offset, so only the moved flag is compared
      // for it.
      if (c.sel[i].moved) {
        EXPECT_EQ(outlines[i].offset, c.sel[i].offset);
      }
    }
  }
}

TEST(PlayerPlacement, MarkerCubeLooksUpTheClassArrays) {
  TPlayerState side;
  int slots[4] = {};
  // Distinct addresses are enough here, because the test compares the pointers and reads nothing
  // through them.
  auto fake = [&](int i) { return reinterpret_cast<TGLCube*>(&slots[i]); };
  side.smallCubes[5] = fake(0);
  // The first index is the ship's number and the second its cell, both counted from 1. Small ships
  // have a single cell and so need only the number.
  side.mediumCubes[3][2] = fake(1);
  side.largeCubes[2][1] = fake(2);
  side.giganticCubes[1][4] = fake(3);
  EXPECT_EQ(MarkerCube(side, TShipClass::small, 5, 1), fake(0));
  EXPECT_EQ(MarkerCube(side, TShipClass::medium, 3, 2), fake(1));
  EXPECT_EQ(MarkerCube(side, TShipClass::large, 2, 1), fake(2));
  EXPECT_EQ(MarkerCube(side, TShipClass::gigantic, 1, 4), fake(3));
  // Numbers and cells outside a class's fleet must give null instead of reading past an array. A
  // large ship has three cells, for example, so cell 4 of ship 1 does not exist.
  EXPECT_EQ(MarkerCube(side, TShipClass::small, 11, 1), nullptr);
  EXPECT_EQ(MarkerCube(side, TShipClass::medium, 0, 1), nullptr);
  EXPECT_EQ(MarkerCube(side, TShipClass::large, 1, 4), nullptr);
  EXPECT_EQ(MarkerCube(side, TShipClass::gigantic, 3, 1), nullptr);
}

}  // namespace
}  // namespace vantrel
