// The main menu's buttons and the high-score label.
#include "app/unit1.h"

namespace vantrel {

void TForm1::NewGameMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  gameStarted = true;
}

void TForm1::ExitMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  GLSceneViewer.Active(false);
  Close();
}

void TForm1::ScoreBoardMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  ScoreBoard->Visible = false;
}

}  // namespace vantrel
