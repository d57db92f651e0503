// Stalled presents on made-up times: a window whose presents wait in vain for the compositor is
// out of sight after two of them, draws one trial frame a second, and is back at a quick present
// or an event.
#include <gtest/gtest.h>

#include "sdl/present_stall.h"

namespace vantrel {
namespace {

TEST(PresentStall, TwoStalledPresentsInARowMarkTheWindowOutOfSight) {
  // SDL waits ten periods for a frame callback: 1/6 s at 60 Hz, 1/14.4 s at 144 Hz, a second
  // where the rate is unknown. A present late by a few periods is no stall.
  const struct {
    int hz;
    double present;
    bool outOfSight;
  } cases[] = {{60, 10.0 / 60, true}, {60, 0.12, false}, {144, 10.0 / 144, true},
               {144, 0.05, false},    {0, 1.0, true},    {0, 10.0 / 60, false},
               {30, 10.0 / 30, true}, {30, 0.2, false}};
  for (const auto& c : cases) {
    TPresentStall stall;
    stall.SetRefreshRate(c.hz);
    stall.AfterPresent(5.0, 5.0 + c.present);
    EXPECT_FALSE(stall.OutOfSight()) << c.hz << " Hz: one stall alone";
    stall.AfterPresent(6.0, 6.0 + c.present);
    EXPECT_EQ(stall.OutOfSight(), c.outOfSight) << c.hz << " Hz, present " << c.present;
  }
}

TEST(PresentStall, AQuickPresentBetweenStallsKeepsTheWindowInSight) {
  TPresentStall stall;
  stall.SetRefreshRate(60);
  stall.AfterPresent(1.0, 1.17);
  stall.AfterPresent(1.2, 1.21);
  stall.AfterPresent(1.3, 1.47);
  EXPECT_FALSE(stall.OutOfSight());
}

TEST(PresentStall, OutOfSightOneTrialFrameASecondUntilAQuickPresentOrAnEvent) {
  TPresentStall stall;
  stall.SetRefreshRate(60);
  stall.AfterPresent(1.0, 1.17);
  stall.AfterPresent(1.2, 1.37);
  ASSERT_TRUE(stall.OutOfSight());
  EXPECT_TRUE(stall.Skips(1.4));
  EXPECT_TRUE(stall.Skips(2.36));
  EXPECT_FALSE(stall.Skips(2.38));  // the trial frame
  stall.AfterPresent(2.38, 2.55);   // stalled again: another second
  EXPECT_TRUE(stall.Skips(3.5));
  EXPECT_FALSE(stall.Skips(3.56));
  stall.AfterPresent(3.56, 3.57);  // the window is back
  EXPECT_FALSE(stall.OutOfSight());
  EXPECT_FALSE(stall.Skips(3.58));

  stall.AfterPresent(4.0, 4.17);
  stall.AfterPresent(4.2, 4.37);
  ASSERT_TRUE(stall.Skips(4.4));
  stall.Seen();
  EXPECT_FALSE(stall.Skips(4.4));
}

}  // namespace
}  // namespace vantrel
