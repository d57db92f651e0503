// Start-up values of a side's state.
#include "game/player_state.h"

namespace vantrel {

// Prepares a side for a new game: every ship cell counts as left, both grids become open water and
// the fleet counters are restored. The score, the turn flag and grid cells beyond the ring keep
// their values.
void FillOpenWater(TGrid& grid) {
  for (int x = kFirstCell - 1; x <= kLastCell + 1; ++x) {
    for (int y = kFirstCell - 1; y <= kLastCell + 1; ++y) grid[x][y] = clSilver;
  }
}

void SetFleetCounters(TPlayerState& player) {
  player.smallToAdd = kSmallShips;
  player.mediumToAdd = kMediumShips;
  player.largeToAdd = kLargeShips;
  player.giganticToAdd = kGiganticShips;
}

void ResetPlayerForNewGame(TPlayerState& player) {
  player.cellsLeft = kFleetCells;
  FillOpenWater(player.board);
  FillOpenWater(player.shotMap);
  player.shotsFired = 0;
  player.rotated = false;
  SetFleetCounters(player);
}

}  // namespace vantrel
