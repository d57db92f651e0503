// The player's shot at the computer's sea and the computer's random shot at the player's.
#pragma once

#include <optional>

#include "game/game_state.h"
#include "game/random_source.h"
#include "game/ship_rules.h"
#include "game/time_of_day_clock.h"

namespace vantrel {

enum class TShotResult { refused, hit, miss };

inline constexpr int kMaxShots = 100;

// The rule behind playerShoot, at cell (x, y) of the computer's sea, any integers. Refused, with
// nothing changed, once the game is over, for a cell outside 0..11, a cell shot before or a
// player who has fired 100 shots. A hit scores the ship's points, marks the cell clBlue in both
// of the computer's grids and keeps the turn; a miss costs 5, marks the cell cl3DDkShadow, hands
// the turn over and sets turnTimer to 1.0. After a hit or a miss the computer's sea must be
// rebuilt; after a miss the form says that the player missed.
TShotResult ResolvePlayerShot(TGameState& state, int x, int y);

// A player who has fired kMaxShots shots can fire no more and would otherwise hold the turn for
// good. While the game is not over, such a player on turn hands it to the computer as a miss
// does (turnTimer 1.0, nothing scored or marked), so that the computer plays the game to its
// end. True when the turn was handed over.
bool PassSpentTurn(TGameState& state);

// The cell one try of the computer's shot aims at: `random` seeded with the clock's `reading`,
// then X and Y from its next two draws, each 1 to 10.
TCell ShotCellOfReading(TRandomSource& random, std::uint32_t reading);

struct TComputerShot {
  int x = 0;
  int y = 0;
  bool hit = false;
};

// The computer's shot at the player's sea: re-seeds before every try and draws X, then Y, each
// 1..10, until the cell has not been shot before. While the clock reading stays the same a try
// would only repeat its cell, so after a used cell this waits for the clock's next reading.
// Then counts the shot; a hit scores, marks the cell clBlue in both of the player's grids and
// sets turnTimer to 1.0; a miss costs 5, marks it cl3DDkShadow, clears players[2].myTurn and
// sets turnTimer to 2.0. The form moves cubb onto (x, y) and names the cell hit, or says that
// the computer missed.
//
// Nothing, and no change, once the game is over, when the computer has fired 100 shots or when
// no cell of 1..10 is left unshot, so that the search always ends.
std::optional<TComputerShot> ResolveComputerShot(TGameState& state, TRandomSource& random,
                                                 ITimeOfDayClock& clock);

}  // namespace vantrel
