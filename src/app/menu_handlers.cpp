// The main menu's handlers: a new game, the high-score list shown and hidden, and Exit.
#include "app/main_form.h"
#include "scene/score_texts.h"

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

void TForm1::ScoresMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  const THighScoreText scores = LoadHighScoreText(scoreStore_, scoreFolder_);
  if (scores.error) {
    errors_.Report(*scores.error);
    return;
  }
  ScoreBoard->Caption = scores.text;
}

}  // namespace vantrel
