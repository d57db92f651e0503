// The frame driver: one step of the whole game per frame of the frame clock.
#include "app/main_form.h"
#include "game/ship_rules.h"
#include "game/shots.h"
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

    if (FleetComplete(players[1]) && !playing) {
      StartBattle();
      sel2->Visible = false;
      sel3->Visible = false;
      sel4->Visible = false;
      playing = true;
    }
  }

  // Controls are drawn from their current settings in every frame: no deferred changes of the
  // bottom panel are left to settle here.

  if (playing) {
    // The time this step takes (the computer may wait for its clock) is not counted.
    cad.SetEnabled(false);
    if (IsGameOver(*this)) {
      GameOverStep();
    } else {
      PassSpentTurn(*this);
      if (players[1].myTurn) {
        hff->Visible = false;
        hff2->Visible = true;
        Grid->MoveTo(hff2);
      } else if (players[2].myTurn) {
        hff2->Visible = false;
        hff->Visible = true;
        Grid->MoveTo(hff);
        // The shot's rule itself holds the computer to its 100 shots.
        if (turnTimer <= 0.0f) ComputerFires();
      }
      hff->StructureChanged();
    }
  }

  cad.SetEnabled(true);

  if (turnTimer <= 0.0f && !players[2].myTurn) players[1].myTurn = true;
}

}  // namespace vantrel
