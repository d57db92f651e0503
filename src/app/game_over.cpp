// The end of the game: the final text and the score entered once into score.txt.
#include "app/main_form.h"
#include "scene/score_texts.h"

namespace vantrel {

void TForm1::GameOverStep() {
  // The game is over for good and the score final: the text is written and the list gets the
  // score once, in the first frame of the game over. Later frames only keep the text in place.
  if (!scoreRecorded_) {
    scoreRecorded_ = true;
    txtInfo->Text.assign(GameOverText(players[1].score));
    if (const auto message = RecordFinalScore(scoreStore_, scoreFolder_, players[1].score)) {
      errors_.Report(*message);
    }
  }
  txtInfo->Position.x = static_cast<float>(GLSceneViewer.Width) / 2 - UiScale().Px(200);
  txtInfo->Position.y = static_cast<float>(GLSceneViewer.Height) / 2;
  txtInfo->Visible = true;
}

}  // namespace vantrel
