// The computer's random fleet layout and the draw of the first shooter.
#include "game/computer_fleet.h"

namespace vantrel {
namespace {

// The last candidate tried, with the clock reading its orientation was drawn from. A candidate
// of the same class and anchor drawn from the same reading is the same candidate: tried before,
// it was refused (or placed, which occupies its anchor), so it would be refused now.
struct TLastCandidate {
  bool valid = false;
  TShipClass shipClass = TShipClass::small;
  int x = 0;
  int y = 0;
  std::uint32_t reading = 0;

  bool Repeats(TShipClass c, int cx, int cy, std::uint32_t r) const {
    return valid && c == shipClass && cx == x && cy == y && r == reading;
  }
};

// The reading to seed the orientation draw from: the clock's, unless that would repeat the last
// candidate exactly; then the first different reading.
std::uint32_t ReadingForCandidate(ITimeOfDayClock& clock, const TLastCandidate& last,
                                  TShipClass shipClass, int x, int y) {
  std::uint32_t reading = clock.MillisecondsOfDay();
  while (last.Repeats(shipClass, x, y, reading)) {
    clock.WaitForNextReading();
    reading = clock.MillisecondsOfDay();
  }
  return reading;
}

void RecordMarkerMoves(const TPlacedShip& ship, TComputerFleet& fleet, int& moveCount) {
  for (int i = 0; i < ship.cellCount; ++i) {
    fleet.markerMoves[moveCount++] = {ship.shipClass, ship.shipNumber, i + 1, ship.cells[i].x,
                                      ship.cells[i].y};
  }
}

}  // namespace

bool ComputerShipRotated(TShipClass shipClass, double u) {
  const bool longShip = shipClass == TShipClass::large || shipClass == TShipClass::gigantic;
  return PercentBelow(u, longShip ? 51 : 50);
}

bool DrawWhoFiresFirst(TGameState& state, TRandomSource& random, ITimeOfDayClock& clock) {
  random.Randomize(clock);
  if (PercentBelow(random.Draw(), 51)) {
    state.players[2].myTurn = false;
    return false;
  }
  state.players[1].myTurn = false;
  state.players[2].myTurn = true;
  state.turnTimer = 1.0f;
  return true;
}

std::optional<TComputerFleet> LayOutComputerFleet(TGameState& state, TRandomSource& random,
                                                  ITimeOfDayClock& clock) {
  if (!FleetComplete(state.players[1])) return std::nullopt;

  TPlayerState& computer = state.players[2];
  SetFleetCounters(computer);
  FillOpenWater(computer.board);
  FillOpenWater(computer.shotMap);
  random.Randomize(clock);

  TComputerFleet fleet;
  int moveCount = 0;
  TLastCandidate last;
  for (TShipClass shipClass : kShipClasses) {
    while (ShipsToAdd(computer, shipClass) > 0) {
      const int x = BoardCoordinate(random.Draw());
      const int y = BoardCoordinate(random.Draw());
      const std::uint32_t reading = ReadingForCandidate(clock, last, shipClass, x, y);
      random.SetSeed(reading);
      computer.rotated = ComputerShipRotated(shipClass, random.Draw());
      last = {true, shipClass, x, y, reading};

      const TShipRule& rule = ComputerShipRule(shipClass, computer.rotated);
      if (!ShipFits(computer.board, rule, x, y)) continue;
      RecordMarkerMoves(PutShip(computer, shipClass, rule, x, y), fleet, moveCount);
    }
  }

  SetFleetCounters(computer);
  fleet.computerFiresFirst = DrawWhoFiresFirst(state, random, clock);
  return fleet;
}

}  // namespace vantrel
