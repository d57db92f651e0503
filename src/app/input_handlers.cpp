// Mouse and key input: forwarding to the panels, picking the cell under the pointer,
// placement or shots by phase, and Escape, which closes the form.
#include "app/main_form.h"
#include "scene/pick_cell.h"

namespace vantrel {

void TForm1::PickCell(int x, int y, int& X, int& Y) {
  // The seas share place, orientation and scale, so the player's sea converts for both.
  const glm::vec3 world = GLSceneViewer.PixelToWorld(x, y);
  const glm::dvec4 local =
      glm::inverse(glm::dmat4(hff->AbsoluteMatrix())) * glm::dvec4(glm::dvec3(world), 1.0);
  X = PickCoordinateToCell(local.x);
  Y = PickCoordinateToCell(local.y);
}

void TForm1::GLSceneViewerMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  nmDn->MouseDown(button, shift, x, y);
  if (btnOkPlacing->Visible) btnOkPlacing->MouseDown(button, shift, x, y);

  int X = 0, Y = 0;
  PickCell(x, y, X, Y);
  PressCell(button, X, Y);
}

void TForm1::PressCell(TMouseButton button, int X, int Y) {
  if (!playing) {
    if (button == TMouseButton::mbRight) TurnShip();
    if (button == TMouseButton::mbLeft) PlaceShipAt(X, Y);
    hff->StructureChanged();
  } else if (players[1].myTurn) {
    playerShoot(X, Y);
  }
}

void TForm1::GLSceneViewerMouseMove(TShiftState shift, int x, int y) {
  if (nmDn->Visible) nmDn->MouseMove(shift, x, y);
  if (btnOkPlacing->Visible) btnOkPlacing->MouseMove(shift, x, y);

  if (cad.Enabled()) PickCell(x, y, hoverX, hoverY);
  if (playing) return;
  // A drag repeats the press at every position it passes.
  if ((shift & ssLeft) != 0) {
    GLSceneViewerMouseDown(TMouseButton::mbLeft, shift, x, y);
  } else if ((shift & ssRight) != 0) {
    GLSceneViewerMouseDown(TMouseButton::mbRight, shift, x, y);
  }
}

void TForm1::GLSceneViewerMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (nmDn->Visible) nmDn->MouseUp(button, shift, x, y);
  if (MenuCube->Visible) GLPanel1->MouseUp(button, shift, x, y);
  if (btnOkPlacing->Visible) btnOkPlacing->MouseUp(button, shift, x, y);
}

void TForm1::Close() {
  closed_ = true;
}

void TForm1::GLSceneViewerKeyUp(int key, TShiftState) {
  if (key != vkEscape) return;
  GLSceneViewer.Active(false);
  Close();
}

void TForm1::FormKeyUp(int key, TShiftState shift) {
  // Ending the program at once comes to the same as closing the form here: the viewer is
  // switched off and the exit code is 0.
  GLSceneViewerKeyUp(key, shift);
}

}  // namespace vantrel
