// Sample points to cells, cell colours and picked coordinates to cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/pick_cell.h"
#include "scene/sea_cells.h"

namespace vantrel {
namespace {

// A grid whose every cell has a code of its own, with a guard column just before it: a sample
// that strays off the grid shows the guard's colour instead of a cell's.
struct TLabelledGrid {
  TGrid::TColumn guard;
  TGrid grid;
  TLabelledGrid() {
    for (TColor& c : guard.cells) c = 0x00FFFFFF;
    for (int x = TGrid::kMinX; x <= TGrid::kMaxX; ++x)
      for (int y = TGrid::kMinY; y <= TGrid::kMaxY; ++y)
        grid[x][y] = static_cast<TColor>((x + 10) | ((y + 10) << 8));
  }
};

glm::ivec2 CellOfColour(const glm::vec4& c) {
  return {static_cast<int>(std::lround(c.r * 255.0f)) - 10,
          static_cast<int>(std::lround(c.g * 255.0f)) - 10};
}

TEST(SeaCells, SamplePointsShowTheNearestCellWithinTheGrid) {
  struct Case {
    float x, y;
    int cellX, cellY;
  };
  const Case cases[] = {
      {4.4f, 7.6f, 4, 8},     {4.6f, 7.4f, 5, 7},     {-1.4f, -2.4f, -1, -2},
      {12.4f, 11.4f, 12, 11}, {0.4f, -0.4f, 0, 0},    {0.5f, 1.5f, 0, 2},  // halves to even
      {-5.0f, 40.0f, -1, 12}, {-1.6f, -3.0f, -1, -2}, {30.0f, -30.0f, 12, -2},
  };
  static TLabelledGrid g;
  for (const Case& c : cases) {
    EXPECT_EQ(CellOfColour(SampleColor(g.grid, c.x, c.y)), glm::ivec2(c.cellX, c.cellY))
        << c.x << ", " << c.y;
  }
}

TEST(SeaCells, EveryCodeHasItsColour) {
  struct Case {
    TColor code;
    glm::vec3 rgb;
  };
  const float half = 128.0f / 255.0f, silver = 192.0f / 255.0f;
  const Case cases[] = {
      {clSilver, {silver, silver, silver}},
      {clYellow, {1, 1, 0}},
      {clGreen, {0, half, 0}},
      {clPurple, {half, 0, half}},
      {clRed, {1, 0, 0}},
      {clBlue, {0, 0, 1}},
      {clBlack, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const glm::vec4 got = CellColor(c.code);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-6f);
    EXPECT_NEAR(got.g, c.rgb.g, 1e-6f);
    EXPECT_NEAR(got.b, c.rgb.b, 1e-6f);
    EXPECT_EQ(got.a, 1.0f);
  }
  // The miss colour is a dark grey, distinct from every other code.
  const glm::vec4 miss = CellColor(cl3DDkShadow);
  EXPECT_EQ(miss.r, miss.g);
  EXPECT_EQ(miss.g, miss.b);
  EXPECT_LT(miss.r, 0.4f);
  EXPECT_GT(miss.r, 0.0f);
}

TEST(PickCell, RoundsHalvesToEvenAndKeepsAnyValueSafe) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, std::int32_t> cases[] = {
      {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {4.49, 4}, {4.51, 5}, {7.0, 7},
  };
  for (auto [v, cell] : cases) EXPECT_EQ(PickCoordinateToCell(v), cell) << v;
  // Far-off points and NaN give cells far outside the grids, without overflow.
  for (double v : {inf, -inf, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    const std::int32_t c = PickCoordinateToCell(v);
    EXPECT_TRUE(c > 1000 || c < -1000) << v;
    EXPECT_LT(std::abs(static_cast<long long>(c)), 1LL << 30);
  }
}

}  // namespace
}  // namespace vantrel
