// The player's fleet placement: class choice per frame, placing and turning a ship, and the
// ghost outlines that show the rest of the ship around the hover cell.
#pragma once

#include <array>
#include <optional>

#include "game/game_state.h"
#include "game/ship_rules.h"

namespace vantrel {

// Per frame while placing: sets the flag of the smallest class with ships left and clears the
// other three. With all four counters at 0 the flags keep their values.
void ChooseShipClass(TGameState& state);

// The class a left press places: the first true flag in the order small, medium, large,
// gigantic; none while no flag is set.
std::optional<TShipClass> SelectedShipClass(const TGameState& state);

// A left press on cell (x, y), any integers: places a ship of the selected class with the
// player's orientation if it fits and ships of the class are left. Returns what was placed, so
// that marker [n, k] can be moved onto its cell; nothing when the press places nothing.
std::optional<TPlacedShip> PlacePlayerShip(TGameState& state, int x, int y);

// A right press: the player's next ship lies along the other axis.
void TurnPlayerShip(TGameState& state);

// Where a ghost outline goes, in cells relative to the hover cell; an outline that is not moved
// stays where it last was.
struct TGhostOutline {
  bool moved = false;
  TCell offset = {};
};

// The offsets of sel2, sel3 and sel4, in that order, for the class chosen and the orientation.
std::array<TGhostOutline, 3> GhostOutlines(TShipClass shipClass, bool rotated);

}  // namespace vantrel
