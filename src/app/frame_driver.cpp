// The frame driver: one step of the whole game per frame of the frame clock.
#include "app/unit1.h"
#include "scene/hud_texts.h"

namespace vantrel {

void TForm1::cadProgress(double deltaTime, double /*newTime*/) {
  // The main menu is showing.
  if (!gameStarted) return;

  pLayingCube->Visible = true;
  MenuCube->Visible = false;

  if (turnTimer > 0.0f) turnTimer -= static_cast<float>(deltaTime);

  if (cad.Enabled()) {
    // The hover outline frames cell (hoverX, hoverY) of the sea that carries the grid.
    DCSelection->Position = {static_cast<float>(hoverX), static_cast<float>(hoverY - 1), 0.01f};

    if (!playing) PlacementStep();

    if (!playing) {
      BuildPlacementText(statsText_, players[1], GLSceneViewer.FramesPerSecond());
      txtStats->Text.assign(statsText_);
    } else if (players[1].myTurn) {
      BuildYourTurnText(statsText_, *this, DCSelection->Position);
      txtStats->Text.assign(statsText_);
    } else if (players[2].myTurn) {
      BuildEnemyTurnText(statsText_, *this, DCSelection->Position);
      txtStats->Text.assign(statsText_);
    }

    const TPlayerState& p = players[1];
    if (p.giganticToAdd == 0 && p.largeToAdd == 0 && p.mediumToAdd == 0 && p.smallToAdd == 0 &&
        !playing) {
      btnOkPlacingMouseUp(cubb, TMouseButton::mbLeft, 0, hoverX, hoverY);
      sel2->Visible = false;
      sel3->Visible = false;
      sel4->Visible = false;
      playing = true;
    }
  }

  nmDn->DoChanges();

  if (playing) {
    // The time this step takes (the computer may wait for its clock) is not counted.
    cad.SetEnabled(false);
    if (players[1].cellsLeft < 1 || players[2].cellsLeft < 1) {
      GameOverStep();
    } else {
      if (players[1].myTurn) {
        hff->Visible = false;
        hff2->Visible = true;
        Grid->MoveTo(hff2);
      } else if (players[2].myTurn) {
        hff2->Visible = false;
        hff->Visible = true;
        Grid->MoveTo(hff);
        if (turnTimer <= 0.0f && players[2].shotsFired < 100) ComputerShot();
      }
      hff->StructureChanged();
    }
  }

  cad.SetEnabled(true);

  if (turnTimer <= 0.0f && !players[2].myTurn) players[1].myTurn = true;
}

}  // namespace vantrel
