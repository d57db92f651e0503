// The desktop's scale from the window system's settings, and pointer positions in the pixels of
// a high-density drawable: pure functions fed the values, no window.
#include <gtest/gtest.h>

#include <optional>

#include "sdl/desktop_scale.h"

namespace vantrel {
namespace {

// Tables of inputs and expected results check three pure steps: choosing one interface scale from
// competing settings, extracting the DPI from X resource text, and converting window units to
// drawable pixels. The DPI that the second step returns has the same optional form as the last
// source of the first. Each test walks its own table and shares no state, so a failing row does
// not stop the rows after it.
TEST(DesktopScale, TheFirstSourceThatSaysSomethingDecides) {
  const struct {
    const char* what;
    // Filled by position: the --scale choice, pixels per window unit, GDK_SCALE's text, then
    // Xft.dpi. A ratio of 1.0 decides nothing and lets the later sources speak. Xft.dpi is divided
    // by 96, so 130 gives about 1.35, which is nearer to 1.25 than to 1.5.
    TDesktopScaleSources sources;
    float want;
  } cases[] = {
      {"nothing set", {}, 1},
      {"Xft.dpi 96", {std::nullopt, 1.0, nullptr, 96.0}, 1},
      {"Xft.dpi 192", {std::nullopt, 1.0, nullptr, 192.0}, 2},
      {"Xft.dpi 144: 150%", {std::nullopt, 1.0, nullptr, 144.0}, 1.5f},
      {"Xft.dpi 120: 125%", {std::nullopt, 1.0, nullptr, 120.0}, 1.25f},
      {"Xft.dpi 130 rounds to the nearest quarter", {std::nullopt, 1.0, nullptr, 130.0}, 1.25f},
      {"Xft.dpi 72 is below 1: says nothing", {std::nullopt, 1.0, nullptr, 72.0}, 1},
      {"Xft.dpi 960 stops at 4", {std::nullopt, 1.0, nullptr, 960.0}, 4},
      {"GDK_SCALE=2", {std::nullopt, 1.0, "2", std::nullopt}, 2},
      {"GDK_SCALE beats Xft.dpi", {std::nullopt, 1.0, "2", 96.0}, 2},
      {"a GDK_SCALE of no number leaves it to Xft.dpi", {std::nullopt, 1.0, "two", 144.0}, 1.5f},
      {"GDK_SCALE=0 says nothing", {std::nullopt, 1.0, "0", std::nullopt}, 1},
      {"an empty GDK_SCALE says nothing", {std::nullopt, 1.0, "", 192.0}, 2},
      {"a Wayland output at 2", {std::nullopt, 2.0, nullptr, std::nullopt}, 2},
      {"the drawable's pixels beat GDK_SCALE and Xft.dpi", {std::nullopt, 3.0, "2", 96.0}, 3},
      {"--scale beats everything", {TUiScale(1.5f), 2.0, "2", 192.0}, 1.5f},
      {"--scale 1 beats a denser desktop", {TUiScale(1), 2.0, "3", 288.0}, 1},
  };
  // Exact float comparison works here because quarter steps have exact binary values.
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseUiScale(c.sources).Factor(), c.want) << c.what;
  }
}

TEST(DesktopScale, XftDpiIsReadFromTheResourceString) {
  // When the resource is repeated, the last entry wins: 96 then 192 gives 192.
  const struct {
    const char* resources;
    std::optional<double> want;
  } cases[] = {
      {"", std::nullopt},
      {"Xft.dpi:\t192\n", 192.0},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
      {"Xft.dpi: 120", 120.0},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
      {"Xft.dpix:\t192\n", std::nullopt},
      {"*Xft.dpi:\t192\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xcursor.size:\t48\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XftDpiFromResources(c.resources), c.want) << '"' << c.resources << '"';
  }
}

// With a drawable twice the window's size, the pointer at window unit (960, 540) is at pixel
// (1920, 1080); at one to one nothing changes.
TEST(DesktopScale, PointerPositionsAreCountedInTheDrawablesPixels) {
  // Pixels are units * drawable / window: 100 * 1920 / 1280 = 150. Positions outside the window
  // are not clamped, so -3 becomes -6, and a window size of 0 returns the units unchanged.
  const struct {
    int units, window, drawable, want;
  } cases[] = {
      {960, 1920, 3840, 1920}, {1919, 1920, 3840, 3838},
      {0, 1080, 2160, 0},      {540, 1080, 2160, 1080},
      {700, 1024, 1024, 700},  {-3, 1920, 3840, -6},
      {100, 1280, 1920, 150},  {5, 0, 0, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowUnitsToPixels(c.units, c.window, c.drawable), c.want)
        << c.units << " of " << c.window << " over " << c.drawable;
  }
}

}  // namespace
}  // namespace vantrel
