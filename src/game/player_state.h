// One side's state: fleet counters, marker references, score, turn flag and its two grids.
#pragma once

#include <cstdint>

#include "game/cell_codes.h"

namespace vantrel {

class TGLCube;

// A grid of cells indexed [X][Y] with X from -1 to 12 and Y from -2 to 12. A new grid is all
// clBlack. Plain data: it can be copied and compared as a block.
struct TGrid {
  static constexpr int kMinX = -1, kMaxX = 12, kMinY = -2, kMaxY = 12;
  static constexpr int kColumns = kMaxX - kMinX + 1;
  static constexpr int kRows = kMaxY - kMinY + 1;

  struct TColumn {
    TColor cells[kRows];
    TColor& operator[](int y) { return cells[y - kMinY]; }
    const TColor& operator[](int y) const { return cells[y - kMinY]; }
  };
  TColumn columns[kColumns];

  TColumn& operator[](int x) { return columns[x - kMinX]; }
  const TColumn& operator[](int x) const { return columns[x - kMinX]; }

  static constexpr bool InSpan(int x, int y) {
    return x >= kMinX && x <= kMaxX && y >= kMinY && y <= kMaxY;
  }
};

// The playing area is 1..10 in both indices; the ring at 0 and 11 around it is open water that
// belongs to no ship. Everything beyond the ring is outside the filled area.
inline constexpr int kFirstCell = 1;
inline constexpr int kLastCell = 10;

inline constexpr bool InPlayingArea(int x, int y) {
  return x >= kFirstCell && x <= kLastCell && y >= kFirstCell && y <= kLastCell;
}
inline constexpr bool InFilledArea(int x, int y) {
  return x >= kFirstCell - 1 && x <= kLastCell + 1 && y >= kFirstCell - 1 && y <= kLastCell + 1;
}

// Ships per fleet by class, and the ship cells they make up.
inline constexpr int kSmallShips = 5;
inline constexpr int kMediumShips = 3;
inline constexpr int kLargeShips = 2;
inline constexpr int kGiganticShips = 1;
inline constexpr int kFleetCells =
    kSmallShips * 1 + kMediumShips * 2 + kLargeShips * 3 + kGiganticShips * 4;

struct TPlayerState {
  std::int32_t smallToAdd = 0;
  std::int32_t mediumToAdd = 0;
  std::int32_t largeToAdd = 0;
  std::int32_t giganticToAdd = 0;
  std::int32_t cellsLeft = 0;
  // Marker cubes, indexed from 1 as the game numbers ships ([0] unused); owned by the scene.
  TGLCube* smallCubes[11] = {};
  TGLCube* mediumCubes[4][3] = {};
  TGLCube* largeCubes[3][4] = {};
  TGLCube* giganticCubes[3][5] = {};
  bool rotated = false;
  std::int32_t score = 0;
  bool myTurn = false;
  TGrid board = {};
  TGrid shotMap = {};
  std::int32_t shotsFired = 0;
};

// Fills the filled area (0 to 11 in both indices) of a grid with open water.
void FillOpenWater(TGrid& grid);

// Sets the four "to add" counters to a whole fleet: 5, 3, 2 and 1.
void SetFleetCounters(TPlayerState& player);

// The start-up values of one side, markers left as they are.
void ResetPlayerForNewGame(TPlayerState& player);

}  // namespace vantrel
