// Placement tables of both sides and the fit test shared by them.
#include "game/ship_rules.h"

#include <initializer_list>

namespace vantrel {
namespace {

// Rows by class (small, medium, large, gigantic), each along X and then along Y. Columns: anchor
// X range, anchor Y range, ship cells in marker order, free cells.
constexpr TShipRule Row(int minX, int maxX, int minY, int maxY, std::initializer_list<TCell> ship,
                        std::initializer_list<TCell> free) {
  TShipRule rule = {minX, maxX, minY, maxY, 0, {}, 0, {}};
  for (TCell cell : ship) rule.shipCells[rule.shipCellCount++] = cell;
  for (TCell cell : free) rule.freeCells[rule.freeCellCount++] = cell;
  return rule;
}

// clang-format off
// The player's free cells: the cell beyond each end on the ship's line and the two cells beside
// the anchor across the line.
constexpr TShipRule kPlayerRules[4][2] = {
  {Row(1, 10, 1, 10, {{0, 0}}, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 1, 10, {{0, 0}}, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}})},
  {Row(1,  9, 1, 10, {{0, 0}, {1, 0}}, {{-1, 0}, {2, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 2, 10, {{0, 0}, {0, -1}}, {{0, -2}, {0, 1}, {-1, 0}, {1, 0}})},
  {Row(2,  9, 1, 10, {{0, 0}, {1, 0}, {-1, 0}}, {{-2, 0}, {2, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 2,  9, {{0, 0}, {0, -1}, {0, 1}}, {{0, -2}, {0, 2}, {-1, 0}, {1, 0}})},
  {Row(4, 10, 1, 10, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}, {{-4, 0}, {1, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 4, 10, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}, {{0, -4}, {0, 1}, {-1, 0}, {1, 0}})},
};

// The computer's own rules: the anchor is always an end of the ship, a medium ship along X
// starts at most at X = 8, and the far end of a large ship along Y and of the gigantic ship
// along X is not looked beyond.
constexpr TShipRule kComputerRules[4][2] = {
  {Row(1, 10, 1, 10, {{0, 0}}, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 1, 10, {{0, 0}}, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}})},
  {Row(1,  8, 1, 10, {{0, 0}, {1, 0}}, {{-1, 0}, {2, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 2, 10, {{0, 0}, {0, -1}}, {{0, 1}, {0, -2}, {-1, 0}, {1, 0}})},
  {Row(3, 10, 1, 10, {{0, 0}, {-2, 0}, {-1, 0}}, {{1, 0}, {-3, 0}, {0, -1}, {0, 1}}),
   Row(1, 10, 3, 10, {{0, 0}, {0, -1}, {0, -2}}, {{0, 1}, {-1, 0}, {1, 0}})},
  {Row(4, 10, 1, 10, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}, {{1, 0}}),
   Row(1, 10, 4, 10, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}, {{0, -4}, {-1, 0}, {1, 0}})},
};

// clang-format on

constexpr int Index(TShipClass shipClass) {
  return static_cast<int>(shipClass);
}

template <class TPlayer>
auto& CounterOf(TPlayer& player, TShipClass shipClass) {
  switch (shipClass) {
    case TShipClass::small:
      return player.smallToAdd;
    case TShipClass::medium:
      return player.mediumToAdd;
    case TShipClass::large:
      return player.largeToAdd;
    case TShipClass::gigantic:
      break;
  }
  return player.giganticToAdd;
}

bool IsOpenWater(const TGrid& board, int x, int y, TCell offset) {
  return board[x + offset.x][y + offset.y] == clSilver;
}

}  // namespace

int ShipLength(TShipClass shipClass) {
  return Index(shipClass) + 1;
}

TColor ShipColour(TShipClass shipClass) {
  switch (shipClass) {
    case TShipClass::small:
      return clYellow;
    case TShipClass::medium:
      return clGreen;
    case TShipClass::large:
      return clPurple;
    case TShipClass::gigantic:
      return clRed;
  }
  return clSilver;
}

std::int32_t& ShipsToAdd(TPlayerState& player, TShipClass shipClass) {
  return CounterOf(player, shipClass);
}

std::int32_t ShipsToAdd(const TPlayerState& player, TShipClass shipClass) {
  return CounterOf(player, shipClass);
}

bool FleetComplete(const TPlayerState& side) {
  return side.smallToAdd == 0 && side.mediumToAdd == 0 && side.largeToAdd == 0 &&
         side.giganticToAdd == 0;
}

const TShipRule& PlayerShipRule(TShipClass shipClass, bool rotated) {
  return kPlayerRules[Index(shipClass)][rotated ? 1 : 0];
}

const TShipRule& ComputerShipRule(TShipClass shipClass, bool rotated) {
  return kComputerRules[Index(shipClass)][rotated ? 1 : 0];
}

bool InAnchorRange(const TShipRule& rule, int x, int y) {
  return x >= rule.minX && x <= rule.maxX && y >= rule.minY && y <= rule.maxY;
}

bool ShipFits(const TGrid& board, const TShipRule& rule, int x, int y) {
  if (!InAnchorRange(rule, x, y)) return false;
  for (int i = 0; i < rule.shipCellCount; ++i) {
    if (!IsOpenWater(board, x, y, rule.shipCells[i])) return false;
  }
  for (int i = 0; i < rule.freeCellCount; ++i) {
    if (!IsOpenWater(board, x, y, rule.freeCells[i])) return false;
  }
  return true;
}

TPlacedShip PutShip(TPlayerState& side, TShipClass shipClass, const TShipRule& rule, int x, int y) {
  std::int32_t& toAdd = ShipsToAdd(side, shipClass);
  TPlacedShip placed;
  placed.shipClass = shipClass;
  placed.shipNumber = toAdd;
  placed.cellCount = rule.shipCellCount;
  const TColor colour = ShipColour(shipClass);
  for (int i = 0; i < rule.shipCellCount; ++i) {
    const TCell cell = {x + rule.shipCells[i].x, y + rule.shipCells[i].y};
    placed.cells[i] = cell;
    side.board[cell.x][cell.y] = colour;
  }
  --toAdd;
  return placed;
}

TGLCube* MarkerCube(const TPlayerState& side, TShipClass shipClass, int n, int k) {
  switch (shipClass) {
    case TShipClass::small:
      return n >= 1 && n <= 10 ? side.smallCubes[n] : nullptr;
    case TShipClass::medium:
      return n >= 1 && n <= 3 && k >= 1 && k <= 2 ? side.mediumCubes[n][k] : nullptr;
    case TShipClass::large:
      return n >= 1 && n <= 2 && k >= 1 && k <= 3 ? side.largeCubes[n][k] : nullptr;
    case TShipClass::gigantic:
      return n >= 1 && n <= 2 && k >= 1 && k <= 4 ? side.giganticCubes[n][k] : nullptr;
  }
  return nullptr;
}

}  // namespace vantrel
