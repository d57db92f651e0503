// The battle: its start once the fleet is placed (the computer lays out its own), the
// player's and the computer's shots, and what they change in the scene.
#include "app/main_form.h"
#include "game/computer_fleet.h"
#include "game/shots.h"
#include "scene/battle_texts.h"
#include "scene/hud_texts.h"

namespace vantrel {

// Switches the form from placing ships to battle and turns the outcome of each shot into changes
// of texts, markers and sea surfaces. The game rules work on the form itself and hand back a
// result; when that is empty or refused, the handler returns before it changes anything.
void TForm1::btnOkPlacingMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  StartBattle();
}

void TForm1::StartBattle() {
  const std::optional<TComputerFleet> fleet = LayOutComputerFleet(*this, random_, timeOfDay_);
  if (!fleet) return;
  for (const TMarkerMove& m : fleet->markerMoves) {
    TGLCube* marker = MarkerCube(players[2], m.shipClass, m.shipNumber, m.k);
    // The cell is turned a quarter: a move with x 3 and y 5 puts the cube at (-5, 3).
    marker->Position.x = static_cast<float>(-m.y);
    marker->Position.y = static_cast<float>(m.x);
  }
  hff2->StructureChanged();
  for (const TMarkerMove& m : fleet->markerMoves) {
    MarkerCube(players[2], m.shipClass, m.shipNumber, m.k)->Visible = false;
  }
  hff->Visible = true;
  hff2->Visible = true;
  if (fleet->computerFiresFirst) txtInfo->Text.assign(kBattleBeginsText);
  placingPanel->Visible = false;
  playingPanel->Visible = true;
  playing = true;
}

void TForm1::playerShoot(int X, int Y) {
  const TShotResult result = ResolvePlayerShot(*this, X, Y);
  if (result == TShotResult::refused) return;
  // Only a miss sets the text here, but a hit and a miss both mark the surface as changed.
  if (result == TShotResult::miss) txtInfo->Text.assign(kPlayerMissesText);
  hff2->StructureChanged();
}

void TForm1::ComputerFires() {
  const std::optional<TComputerShot> shot = ResolveComputerShot(*this, random_, timeOfDay_);
  if (!shot) return;
  cubb->MoveTo(hff);
  cubb->Position.x = static_cast<float>(shot->x);
  cubb->Position.y = static_cast<float>(shot->y);
  if (shot->hit) {
    txtInfo->Text.assign(kDirectHitPrefix);
    // Appends to the prefix just assigned and reads the position set above, so both must come
    // first.
    AppendPositionText(txtInfo->Text, cubb->Position);
  } else {
    txtInfo->Text.assign(kComputerMissesText);
  }
}

}  // namespace vantrel
