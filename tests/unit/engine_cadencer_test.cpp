// The frame clock: time steps, time spent switched off, and a failure inside a frame.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/cadencer.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::TFakeFrameClock;
using test_support::TRecordingErrors;

// Drives the frame clock by hand, moving a fake clock's `now` between calls to Progress and
// recording which callbacks run and with what time step. Subscribers run before OnProgress, and
// both run only while the clock is enabled. An exception thrown in a frame goes to the error
// report and disables the clock. The last test covers the full stop added to message texts.
TEST(Cadencer, ReportsTheTimeSinceTheLastFrameLeavingOutTimeSwitchedOff) {
  TFakeFrameClock clock;
  TRecordingErrors errors;
  TGLCadencer cad(clock, errors);
  std::vector<double> deltas;
  std::vector<std::string> order;
  cad.Subscribers.push_back([&](double) { order.push_back("effects"); });
  cad.OnProgress = [&](double dt, double) {
    order.push_back("frame");
    deltas.push_back(dt);
  };
  EXPECT_FALSE(cad.Progress());  // off: nothing runs
  cad.SetEnabled(true);
  clock.now += 0.25;
  cad.Progress();
  cad.SetEnabled(false);
  // These 30 seconds must not count. Enabling again restarts the measurement, so the next step is
  // 0.5 rather than 30.5 and the running total is 0.25 + 0.5 = 0.75.
  clock.now += 30.0;
  EXPECT_FALSE(cad.Progress());
  cad.SetEnabled(true);
  clock.now += 0.5;
  cad.Progress();
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_DOUBLE_EQ(deltas[0], 0.25);
  EXPECT_DOUBLE_EQ(deltas[1], 0.5);
  EXPECT_DOUBLE_EQ(cad.CurrentTime(), 0.75);
  EXPECT_EQ(order, (std::vector<std::string>{"effects", "frame", "effects", "frame"}));
}

TEST(Cadencer, AFailureInsideAFrameIsReportedAndSwitchesTheClockOff) {
  TFakeFrameClock clock;
  TRecordingErrors errors;
  TGLCadencer cad(clock, errors);
  int frames = 0;
  cad.OnProgress = [&](double, double) {
    ++frames;
    throw std::runtime_error("Cannot open file score.txt");
  };
  cad.SetEnabled(true);
  EXPECT_FALSE(cad.Progress());
  EXPECT_FALSE(cad.Enabled());
  EXPECT_FALSE(cad.Progress());
  // The second call found the clock off and did not enter the handler again.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(errors.messages, std::vector<std::string>{"Cannot open file score.txt"});
}

TEST(ErrorReport, AddsAFullStopAfterALetterOrDigitOnly) {
  EXPECT_EQ(WithFullStop("Could not open file: data/GUI\\DefaultSkin.bmp"),
            "Could not open file: data/GUI\\DefaultSkin.bmp.");
  // Only the last character decides; the dot inside the file name does not count.
  EXPECT_EQ(WithFullStop("Cannot open file score.txt"), "Cannot open file score.txt.");
  EXPECT_EQ(WithFullStop("Error 42"), "Error 42.");
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("Really?"), "Really?");
  EXPECT_EQ(WithFullStop(""), "");
}

}  // namespace
}  // namespace vantrel
