// The whole game state: both sides and the form-level fields that hold the phase, the cell under
// the mouse, the turn timer and the ship class being placed. The form holds it as its own fields.
#pragma once

#include <cstdint>

#include "game/player_state.h"

namespace vantrel {

struct TGameState {
  // [1] is the human player, [2] the computer; [0] is unused.
  TPlayerState players[3] = {};
  bool playing = false;
  std::int32_t hoverX = 0;
  std::int32_t hoverY = 0;
  float turnTimer = 0.0f;
  bool placeSmall = false;
  bool placeMedium = false;
  bool placeLarge = false;
  bool placeGigantic = false;
  bool gameStarted = false;
};

// A side with no ship cell left (cellsLeft 0 or below) has lost, and the game is over for good:
// no shot is taken after that and no score changes.
inline bool IsGameOver(const TGameState& state) {
  return state.players[1].cellsLeft < 1 || state.players[2].cellsLeft < 1;
}

}  // namespace vantrel
