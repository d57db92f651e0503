// A window asked larger than its display's usable area: the size it opens at.
#include <gtest/gtest.h>

#include "sdl/window.h"

namespace vantrel {
namespace {

TEST(WindowFit, ALargeWindowShrinksToTheAreaKeepingItsShape) {
  const struct {
    int width, height, areaWidth, areaHeight, fittedWidth, fittedHeight;
  } cases[] = {
      {800, 600, 1024, 768, 800, 600},      // fits: unchanged
      {1024, 768, 1024, 768, 1024, 768},    // exactly the area
      {16384, 16384, 1024, 768, 768, 768},  // square: the height limits
      {16384, 16384, 1024, 740, 740, 740},  // a panel takes 28 rows
      {4000, 1000, 1920, 1080, 1920, 480},  // wide: the width limits
      {1920, 1080, 1024, 768, 1024, 576},   // 16:9 on 4:3
      {1025, 768, 1024, 768, 1024, 767},    // one column too many: rounded down inside
      {1000, 2000, 1024, 768, 384, 768},    // tall: only the height is too large
      {16384, 1, 1024, 768, 1024, 1},       // never below one pixel
      {2000, 2000, 0, 0, 2000, 2000},       // no area known: unchanged
  };
  for (const auto& c : cases) {
    int w = c.width, h = c.height;
    FitWindowSize(w, h, c.areaWidth, c.areaHeight);
    EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height << " in " << c.areaWidth << "x"
                                << c.areaHeight;
    EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height << " in " << c.areaWidth << "x"
                                 << c.areaHeight;
  }
}

}  // namespace
}  // namespace vantrel
