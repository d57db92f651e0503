// The computer's fleet layout at the end of placement and the draw of who fires first.
#pragma once

#include <array>
#include <optional>

#include "game/game_state.h"
#include "game/random_source.h"
#include "game/ship_rules.h"
#include "game/time_of_day_clock.h"

namespace vantrel {

// Marker [shipNumber, k] of the class (k = 1 for a small ship) belongs on cell (x, y): position
// (-y, x) in the computer's marker group.
struct TMarkerMove {
  TShipClass shipClass = TShipClass::small;
  int shipNumber = 0;
  int k = 0;
  int x = 0;
  int y = 0;
};

struct TComputerFleet {
  // One per ship cell, in the order the ships were placed.
  std::array<TMarkerMove, kFleetCells> markerMoves = {};
  // The computer has the first turn: players[2].myTurn is set, turnTimer is 1.0 and the form
  // announces the battle in txtInfo. Otherwise the player keeps the turn state it has.
  bool computerFiresFirst = false;
};

// The rule behind btnOkPlacingMouseUp. Does nothing and returns nothing unless all four of the
// player's counters are 0. Otherwise refills the computer's grids with open water, lays out its
// eleven ships at random by its own rules, sets its counters back to 5, 3, 2, 1 and draws who
// fires first. The caller sets `playing`.
//
// Candidates are drawn as by a loop that re-seeds from the clock before every orientation draw;
// while the reading stays the same such a loop only repeats the candidate it just tried, so
// instead of trying it again this waits for the clock's next reading.
std::optional<TComputerFleet> LayOutComputerFleet(TGameState& state, TRandomSource& random,
                                                  ITimeOfDayClock& clock);

// The orientation draw of a candidate: along Y when 100u is below 50 for small and medium ships
// and below 51 for large and gigantic ones.
bool ComputerShipRotated(TShipClass shipClass, double u);

// Re-seeds and draws: with 100u below 51 the player moves first (players[2].myTurn cleared);
// otherwise the computer does (flags swapped, turnTimer 1.0). Returns whether the computer does.
bool DrawWhoFiresFirst(TGameState& state, TRandomSource& random, ITimeOfDayClock& clock);

}  // namespace vantrel
