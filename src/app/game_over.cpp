// The end of the game and the high-score list: the final text, the score entered once into
// score.txt, and the list shown by the menu.
#include "app/unit1.h"
#include "scene/score_texts.h"

namespace vantrel {

void TForm1::GameOverStep() {
  txtInfo->Text = GameOverText(players[1].score);
  // The list is written once, when the game ends; later shots change only the score shown.
  if (!scoreRecorded_) {
    scoreRecorded_ = true;
    const std::string error = RecordFinalScore(scoreStore_, scoreFolder_, players[1].score);
    if (!error.empty()) errors_.Report(error);
  }
  txtInfo->Position.x = static_cast<float>(GLSceneViewer.Width) / 2 - 200;
  txtInfo->Position.y = static_cast<float>(GLSceneViewer.Height) / 2;
  txtInfo->Visible = true;
}

void TForm1::ScoresMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {
  const THighScoreText scores = LoadHighScoreText(scoreStore_, scoreFolder_);
  if (!scores.error.empty()) {
    errors_.Report(scores.error);
    return;
  }
  ScoreBoard->Caption = scores.text;
}

}  // namespace vantrel
