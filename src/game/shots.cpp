// Scoring and marking of both sides' shots.
#include "game/shots.h"

#include "game/ship_rules.h"

namespace vantrel {
namespace {

// Scores and marks a shot at an unshot cell of the target's sea; returns whether it hit.
bool Strike(TPlayerState& shooter, TPlayerState& target, int x, int y) {
  const TColor cell = target.board[x][y];
  const bool hit = cell != clSilver;
  const TColor mark = hit ? clBlue : cl3DDkShadow;
  target.board[x][y] = mark;
  target.shotMap[x][y] = mark;
  if (hit) {
    shooter.score += ShipPoints(cell);
    --target.cellsLeft;
  } else {
    shooter.score -= kMissPenalty;
  }
  return hit;
}

// The player's turn ends: the computer fires once turnTimer has run out.
void HandTurnToComputer(TGameState& state) {
  state.players[1].myTurn = false;
  state.players[2].myTurn = true;
  state.turnTimer = 1.0f;
}

bool AnyUnshotCell(const TGrid& board) {
  for (int x = kFirstCell; x <= kLastCell; ++x) {
    for (int y = kFirstCell; y <= kLastCell; ++y) {
      if (!IsShotCell(board[x][y])) return true;
    }
  }
  return false;
}

// Every try is decided by the reading it was seeded from, so a reading that gave a used cell is
// waited out rather than tried again.
TCell FindTarget(const TGrid& board, TRandomSource& random, ITimeOfDayClock& clock) {
  bool tried = false;
  std::uint32_t lastReading = 0;
  for (;;) {
    std::uint32_t reading = clock.MillisecondsOfDay();
    while (tried && reading == lastReading) {
      clock.WaitForNextReading();
      reading = clock.MillisecondsOfDay();
    }
    const TCell cell = ShotCellOfReading(random, reading);
    if (!IsShotCell(board[cell.x][cell.y])) return cell;
    tried = true;
    lastReading = reading;
  }
}

}  // namespace

TCell ShotCellOfReading(TRandomSource& random, std::uint32_t reading) {
  random.SetSeed(reading);
  const int x = ShotCoordinate(random.Draw());
  const int y = ShotCoordinate(random.Draw());
  return {x, y};
}

TShotResult ResolvePlayerShot(TGameState& state, int x, int y) {
  if (IsGameOver(state) || !InFilledArea(x, y)) return TShotResult::refused;
  TPlayerState& player = state.players[1];
  TPlayerState& computer = state.players[2];
  if (IsShotCell(computer.board[x][y])) return TShotResult::refused;
  if (player.shotsFired >= kMaxShots) return TShotResult::refused;

  ++player.shotsFired;
  if (Strike(player, computer, x, y)) return TShotResult::hit;
  HandTurnToComputer(state);
  return TShotResult::miss;
}

bool PassSpentTurn(TGameState& state) {
  const TPlayerState& player = state.players[1];
  if (IsGameOver(state) || !player.myTurn || player.shotsFired < kMaxShots) return false;
  HandTurnToComputer(state);
  return true;
}

std::optional<TComputerShot> ResolveComputerShot(TGameState& state, TRandomSource& random,
                                                 ITimeOfDayClock& clock) {
  TPlayerState& player = state.players[1];
  TPlayerState& computer = state.players[2];
  if (IsGameOver(state) || computer.shotsFired >= kMaxShots || !AnyUnshotCell(player.board)) {
    return std::nullopt;
  }

  const TCell target = FindTarget(player.board, random, clock);
  ++computer.shotsFired;
  TComputerShot shot = {target.x, target.y, Strike(computer, player, target.x, target.y)};
  if (shot.hit) {
    state.turnTimer = 1.0f;
  } else {
    computer.myTurn = false;
    state.turnTimer = 2.0f;
  }
  return shot;
}

}  // namespace vantrel
