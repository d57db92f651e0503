// Ship classes and the tables that say where a ship may stand: anchor ranges, the cells it
// occupies and the cells that must be open water, for the player's and the computer's placement.
#pragma once

#include <array>
#include <cstdint>

#include "game/cell_codes.h"
#include "game/player_state.h"

namespace vantrel {

enum class TShipClass { small, medium, large, gigantic };

// Smallest first: the order in which both sides lay out their fleets.
inline constexpr std::array<TShipClass, 4> kShipClasses = {TShipClass::small, TShipClass::medium,
                                                           TShipClass::large, TShipClass::gigantic};

struct TCell {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const TCell&, const TCell&) = default;
};

inline constexpr int kMaxShipCells = 4;
inline constexpr int kMaxFreeCells = 6;

// One row of a placement table. Offsets are relative to the anchor (X, Y); the ship cells are
// listed in marker order (the k-th one gets marker [n, k]); free cells are the cells besides the
// ship's own that must hold open water.
struct TShipRule {
  int minX, maxX, minY, maxY;
  int shipCellCount;
  std::array<TCell, kMaxShipCells> shipCells;
  int freeCellCount;
  std::array<TCell, kMaxFreeCells> freeCells;
};

int ShipLength(TShipClass shipClass);
TColor ShipColour(TShipClass shipClass);
// smallToAdd, mediumToAdd, largeToAdd or giganticToAdd.
std::int32_t& ShipsToAdd(TPlayerState& player, TShipClass shipClass);
std::int32_t ShipsToAdd(const TPlayerState& player, TShipClass shipClass);
// All four of the side's counters are exactly 0: its fleet is complete.
bool FleetComplete(const TPlayerState& side);

// The player's rules and the computer's own, which differ (see the tables in the .cpp).
const TShipRule& PlayerShipRule(TShipClass shipClass, bool rotated);
const TShipRule& ComputerShipRule(TShipClass shipClass, bool rotated);

bool InAnchorRange(const TShipRule& rule, int x, int y);

// Whether a ship anchored at (x, y) fits: the anchor lies in the rule's ranges and every ship
// cell and free cell holds clSilver. The ranges are checked before any cell is read, so any
// pair of integers is safe.
bool ShipFits(const TGrid& board, const TShipRule& rule, int x, int y);

// A ship just placed: ship n of its class (the class counter before it was lowered) and its cells
// in marker order. Marker [n, k] belongs at position (-cells[k-1].y, cells[k-1].x) of its side's
// marker group.
struct TPlacedShip {
  TShipClass shipClass = TShipClass::small;
  int shipNumber = 0;
  int cellCount = 0;
  std::array<TCell, kMaxShipCells> cells = {};
};

// Writes the class colour into the ship cells of the side's board and lowers the class counter.
// The caller has checked ShipFits and that the counter is above 0.
TPlacedShip PutShip(TPlayerState& side, TShipClass shipClass, const TShipRule& rule, int x, int y);

// The marker cube [n, k] of a class (k is ignored for small ships); null outside the arrays.
TGLCube* MarkerCube(const TPlayerState& side, TShipClass shipClass, int n, int k);

}  // namespace vantrel
