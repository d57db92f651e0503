// The player's fleet placement rules.
#include "game/placement.h"

namespace vantrel {

void ChooseShipClass(TGameState& state) {
  const TPlayerState& player = state.players[1];
  for (TShipClass shipClass : kShipClasses) {
    if (ShipsToAdd(player, shipClass) > 0) {
      state.placeSmall = shipClass == TShipClass::small;
      state.placeMedium = shipClass == TShipClass::medium;
      state.placeLarge = shipClass == TShipClass::large;
      state.placeGigantic = shipClass == TShipClass::gigantic;
      return;
    }
    // A smaller class with a negative counter holds the larger ones back, as the test of every
    // smaller counter for exactly 0 does.
    if (ShipsToAdd(player, shipClass) != 0) return;
  }
}

std::optional<TShipClass> SelectedShipClass(const TGameState& state) {
  if (state.placeSmall) return TShipClass::small;
  if (state.placeMedium) return TShipClass::medium;
  if (state.placeLarge) return TShipClass::large;
  if (state.placeGigantic) return TShipClass::gigantic;
  return std::nullopt;
}

std::optional<TPlacedShip> PlacePlayerShip(TGameState& state, int x, int y) {
  const std::optional<TShipClass> shipClass = SelectedShipClass(state);
  if (!shipClass) return std::nullopt;
  TPlayerState& player = state.players[1];
  const TShipRule& rule = PlayerShipRule(*shipClass, player.rotated);
  if (!ShipFits(player.board, rule, x, y)) return std::nullopt;
  if (ShipsToAdd(player, *shipClass) <= 0) return std::nullopt;
  return PutShip(player, *shipClass, rule, x, y);
}

void TurnPlayerShip(TGameState& state) {
  state.players[1].rotated = !state.players[1].rotated;
}

std::array<TGhostOutline, 3> GhostOutlines(TShipClass shipClass, bool rotated) {
  // The outlines trace the ship's other cells in the player's marker order.
  const TShipRule& rule = PlayerShipRule(shipClass, rotated);
  std::array<TGhostOutline, 3> outlines = {};
  for (int i = 1; i < rule.shipCellCount; ++i) outlines[i - 1] = {true, rule.shipCells[i]};
  return outlines;
}

}  // namespace vantrel
