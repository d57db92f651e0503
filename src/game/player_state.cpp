// Start-up values of a side's state.
#include "game/player_state.h"

namespace vantrel {

void FillOpenWater(TGrid& grid) {
  for (int x = 0; x <= 11; ++x) {
    for (int y = 0; y <= 11; ++y) grid[x][y] = clSilver;
  }
}

void ResetPlayerForNewGame(TPlayerState& player) {
  player.cellsLeft = kFleetCells;
  FillOpenWater(player.board);
  FillOpenWater(player.shotMap);
  player.shotsFired = 0;
  player.rotated = false;
  player.smallToAdd = 5;
  player.mediumToAdd = 3;
  player.largeToAdd = 2;
  player.giganticToAdd = 1;
}

}  // namespace vantrel
