// The command line, the score file's folder by the XDG rules, and the cell-centre pixels of the
// scene's camera against fixed figures.
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"
#include "app/score_folder.h"
#include "scene/cell_pixels.h"

namespace vantrel {
namespace {

std::optional<TCommandLine> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "vantrel");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLine, AcceptedLines) {
  std::string error;
  auto none = Parse({}, error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->demo);
  EXPECT_TRUE(none->screenshotFolder.empty());
  EXPECT_FALSE(none->cellPixelsWidth);

  auto demo = Parse({"--demo", "--screenshots", "/tmp/shots"}, error);
  ASSERT_TRUE(demo);
  EXPECT_TRUE(demo->demo);
  EXPECT_EQ(demo->screenshotFolder, "/tmp/shots");

  auto pixels = Parse({"--cell-pixels", "1920x1080"}, error);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->cellPixelsWidth, 1920);
  EXPECT_EQ(pixels->cellPixelsHeight, 1080);
}

TEST(CommandLine, RefusedLinesSayWhy) {
  const struct {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--screenshots", "dir"}, "only with --demo"},
      {{"--demo", "--screenshots"}, "needs a folder"},
      {{"--demo", "--screenshots", ""}, "needs a folder"},
      {{"--cell-pixels"}, "screen size"},
      {{"--cell-pixels", "1024"}, "screen size"},
      {{"--cell-pixels", "1024x"}, "screen size"},
      {{"--cell-pixels", "0x768"}, "screen size"},
      {{"--cell-pixels", "1024x768x24"}, "screen size"},
      {{"--cell-pixels", "-1x768"}, "screen size"},
      {{"--fast"}, "unknown option --fast"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ScoreFolder, XdgDataHomeOrTheHomeFolder) {
  EXPECT_EQ(XdgScoreFolder("/data/xdg", "/home/ann"), "/data/xdg/vantrel");
  EXPECT_EQ(XdgScoreFolder(nullptr, "/home/ann"), "/home/ann/.local/share/vantrel");
  EXPECT_EQ(XdgScoreFolder("", "/home/ann"), "/home/ann/.local/share/vantrel");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
  EXPECT_EQ(XdgScoreFolder("rel/xdg", "/home/ann"), "/home/ann/.local/share/vantrel");
}

TEST(CellPixels, FixedFiguresAtTwoScreenSizes) {
  TFormScene scene;
  BuildFormScene(scene);
  const struct {
    int w, h, X, Y, x, y;
  } cases[] = {
      // The centre of cell (5, 5) falls on the middle of the screen: pixel 383 or 384 in y.
      {1024, 768, 1, 1, 311, 534},
      {1024, 768, 10, 10, 691, 248},
      {1920, 1080, 1, 1, 311 + 448, 534 + 156},
      {1920, 1080, 10, 10, 691 + 448, 248 + 156},
  };
  for (const auto& c : cases) {
    const glm::ivec2 p = CellCentrePixel(scene, c.w, c.h, c.X, c.Y);
    EXPECT_NEAR(p.x, c.x, 1) << c.w << " " << c.X << "," << c.Y;
    EXPECT_NEAR(p.y, c.y, 1) << c.w << " " << c.X << "," << c.Y;
  }
  const glm::ivec2 centre = CellCentrePixel(scene, 1024, 768, 5, 5);
  EXPECT_EQ(centre.x, 512);
  EXPECT_NEAR(centre.y, 384, 1);
}

}  // namespace
}  // namespace vantrel
