// Fleet placement by hand: placing and turning ships, and the per-frame class choice and ghost
// outlines.
#include "app/main_form.h"
#include "game/placement.h"

namespace vantrel {

void TForm1::PlaceShipAt(int X, int Y) {
  const std::optional<TPlacedShip> placed = PlacePlayerShip(*this, X, Y);
  if (!placed) return;
  for (int k = 1; k <= placed->cellCount; ++k) {
    // Marker numbers run from 1 while cells is indexed from 0, hence k - 1.
    const TCell cell = placed->cells[static_cast<std::size_t>(k - 1)];
    TGLCube* marker = MarkerCube(players[1], placed->shipClass, placed->shipNumber, k);
    // Markers sit a quarter turn from the board's axes: cell (3, 5) puts its marker at x = -5, y =
    // 3.
    marker->Position.x = static_cast<float>(-cell.y);
    marker->Position.y = static_cast<float>(cell.x);
  }
}

void TForm1::TurnShip() {
  TurnPlayerShip(*this);
}

void TForm1::PlacementStep() {
  ChooseShipClass(*this);
  const std::optional<TShipClass> shipClass = SelectedShipClass(*this);
  if (!shipClass) return;
  const auto outlines = GhostOutlines(*shipClass, players[1].rotated);
  TGLDummyCube* const ghosts[3] = {sel2, sel3, sel4};
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    if (!outlines[i].moved) continue;
    // Offsets count from the hover outline, which cadProgress moves just before this step: with
    // hover cell (4, 6) it stands at (4, 5), so an offset of (1, 0) gives (5, 5).
    ghosts[i]->Position = {DCSelection->Position.x + static_cast<float>(outlines[i].offset.x),
                           DCSelection->Position.y + static_cast<float>(outlines[i].offset.y),
                           0.01f};
  }
}

}  // namespace vantrel
