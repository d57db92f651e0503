// The seas' height handlers: flat surfaces coloured by the cells of the boards.
#include "app/main_form.h"
#include "scene/sea_cells.h"

namespace vantrel {

void TForm1::hffGetHeight(float x, float y, float& z, glm::vec4& color, TTexPoint&) {
  color = SampleColor(players[1].board, x, y);
  z = 0.0f;
}

void TForm1::hff2GetHeight(float x, float y, float&, glm::vec4& color, TTexPoint&) {
  // During the battle the computer's sea shows only what the player's shots revealed.
  color = SampleColor(playing ? players[2].shotMap : players[2].board, x, y);
}

}  // namespace vantrel
