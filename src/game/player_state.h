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

inline constexpr int kFleetCells = 21;  // 5 x 1 + 3 x 2 + 2 x 3 + 1 x 4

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

// Fills X and Y from 0 to 11 of a grid with open water.
void FillOpenWater(TGrid& grid);

// The start-up values of one side, markers left as they are.
void ResetPlayerForNewGame(TPlayerState& player);

}  // namespace vantrel
