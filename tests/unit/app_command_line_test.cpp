// The command line, the score file's and the shader cache's folders by the XDG rules, and the
// cell-centre pixels of the scene's camera against fixed figures.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/user_folders.h"
#include "environment.h"
#include "scene/cell_pixels.h"

namespace vantrel {
namespace {

// The parser gets an argument array as main() would, with the program's name in front. args is
// taken by value, so the insertion changes a copy and the caller's table row stays as it was.
std::optional<TCommandLine> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "vantrel");
  // The count is taken after the insertion, so it includes the program name: two options give 3.
  // No null pointer closes the array, so the parser has to stop at the count. An empty result
  // means the line was refused, with the reason in error.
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

  // The value starts after the first equals sign and runs to the end of the argument, so
  // --screenshots=/tmp/a=b gives the folder /tmp/a=b with its own sign kept.
  auto gnu = Parse({"--demo", "--screenshots=/tmp/a=b", "--cell-pixels=800x600"}, error);
  ASSERT_TRUE(gnu) << error;
  EXPECT_EQ(gnu->screenshotFolder, "/tmp/a=b");
  EXPECT_EQ(gnu->cellPixelsWidth, 800);
  EXPECT_EQ(gnu->cellPixelsHeight, 600);
  // Back to the result of the empty line at the top: it also has to leave the window off, the
  // display at 0 and the version flag unset.
  EXPECT_FALSE(none->window);
  EXPECT_EQ(none->display, 0);
  EXPECT_FALSE(none->version);
}

TEST(CommandLine, WindowSizeDisplayAndVersion) {
  // The size after --window may be left out. In "--window --demo" the next argument is an option,
  // so it is not read as a size: 1024x768 stays and demo is still set. Width and height hold
  // 1024x768 even on rows where no window is asked for.
  const struct {
    std::vector<const char*> args;
    bool window;
    int width, height, display;
    bool demo, version;
  } cases[] = {
      {{"--window"}, true, 1024, 768, 0, false, false},
      {{"--window", "800x600"}, true, 800, 600, 0, false, false},
      {{"--window", "--demo"}, true, 1024, 768, 0, true, false},
      {{"--window", "640x480", "--display", "1"}, true, 640, 480, 1, false, false},
      {{"--display", "2", "--demo"}, false, 1024, 768, 2, true, false},
      {{"--version"}, false, 1024, 768, 0, false, true},
      // The GNU forms, alone and mixed with the separate ones.
      {{"--window=800x600"}, true, 800, 600, 0, false, false},
      {{"--display=1"}, false, 1024, 768, 1, false, false},
      {{"--window=640x480", "--display", "3"}, true, 640, 480, 3, false, false},
      {{"--window", "--display=2"}, true, 1024, 768, 2, false, false},
      {{"--display=0", "--window=16384x16384", "--demo"}, true, 16384, 16384, 0, true, false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto line = Parse(c.args, error);
    // Stops the test on a refused line, because the checks below read through the optional.
    ASSERT_TRUE(line) << error;
    // The row's first argument labels a failure, so each row of this table needs at least one
    // argument.
    EXPECT_EQ(line->window, c.window) << c.args[0];
    EXPECT_EQ(line->windowWidth, c.width) << c.args[0];
    EXPECT_EQ(line->windowHeight, c.height) << c.args[0];
    EXPECT_EQ(line->display, c.display) << c.args[0];
    EXPECT_EQ(line->demo, c.demo) << c.args[0];
    EXPECT_EQ(line->version, c.version) << c.args[0];
  }
}

TEST(CommandLine, TheScaleOfTheControls) {
  // An empty scale means the option was not given, which the caller can tell apart from an
  // explicit --scale 1.
  const struct {
    std::vector<const char*> args;
    std::optional<float> scale;
  } cases[] = {
      {{}, std::nullopt},
      {{"--scale", "2"}, 2.0f},
      {{"--scale", "1"}, 1.0f},
      {{"--scale", "4"}, 4.0f},
      {{"--scale", "1.5", "--demo"}, 1.5f},
      {{"--scale", "1.25"}, 1.25f},
      {{"--scale", "2.0"}, 2.0f},
      {{"--scale=3.75"}, 3.75f},
      {{"--scale=2", "--window"}, 2.0f},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto line = Parse(c.args, error);
    ASSERT_TRUE(line) << error;
    // Both sides must agree on having a value before the factor is read through the optional
    // below.
    ASSERT_EQ(line->scale.has_value(), c.scale.has_value());
    if (c.scale) {
      // Exact comparison of floats works here because multiples of 0.25, such as 1.25 and 3.75,
      // have exact binary forms.
      EXPECT_EQ(line->scale->Factor(), *c.scale);
    }
  }
  std::string error;
  // The table looks at the scale alone. This line checks that the parser steps over exactly one
  // argument for the value, so that --demo after the 2 is still seen.
  EXPECT_TRUE(Parse({"--scale", "2", "--demo"}, error)->demo) << "the option after the value";
}

TEST(CommandLine, TheVersionLineCarriesTheProjectsVersion) {
  // The version comes from CMakeLists.txt alone: read it there.
  std::ifstream cmake(VANTREL_SOURCE_DIR "/CMakeLists.txt");
  std::stringstream text;
  text << cmake.rdbuf();
  const std::string all = text.str();
  const std::size_t at = all.find("project(Vantrel VERSION ");
  // Also catches a file that could not be opened: its text is empty and the search finds nothing.
  // Going on from npos would make the offset below wrap round.
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + std::string("project(Vantrel VERSION ").size();
  // The version runs up to the next space, so the project line needs a space straight after the
  // number. "VERSION 1.2 LANGUAGES" would give 1.2, while "VERSION 1.2)" would take the bracket
  // along.
  const std::string version = all.substr(from, all.find(' ', from) - from);
  EXPECT_EQ(VersionText(), "vantrel " + version + "\n");
}

TEST(CommandLine, RefusedLinesSayWhy) {
  // says is a part of the message, not the whole of it. For --fast=1 it ends in a space, so the
  // name must be reported without its value; -h=1, with a single dash, is reported uncut.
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
      {{"--window", "big"}, "a size such as 800x600"},
      {{"--window", "800x0"}, "a size such as 800x600"},
      {{"--display"}, "display number"},
      {{"--display", "-1"}, "display number"},
      {{"--display", "one"}, "display number"},
      {{"--display", "1x"}, "display number"},
      {{"--window="}, "--window takes a size such as 800x600"},
      {{"--window=big"}, "--window takes a size such as 800x600"},
      {{"--window=800x600x2"}, "--window takes a size such as 800x600"},
      {{"--display="}, "--display needs a display number"},
      {{"--display=256"}, "--display needs a display number"},
      {{"--cell-pixels="}, "--cell-pixels needs a screen size"},
      {{"--screenshots=", "--demo"}, "--screenshots needs a folder"},
      {{"--demo=yes"}, "--demo takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--fast=1"}, "unknown option --fast "},
      {{"-h=1"}, "unknown option -h=1"},
      {{"--scale"}, "--scale needs a number from 1 to 4 in steps of 0.25"},
      {{"--scale", "0"}, "from 1 to 4"},
      {{"--scale", "0.75"}, "from 1 to 4"},
      {{"--scale", "4.25"}, "from 1 to 4"},
      {{"--scale", "-2"}, "from 1 to 4"},
      {{"--scale", "1.3"}, "steps of 0.25"},
      {{"--scale", "two"}, "from 1 to 4"},
      {{"--scale", "2x"}, "from 1 to 4"},
      {{"--scale", "nan"}, "from 1 to 4"},
      {{"--scale", "--demo"}, "from 1 to 4"},
      {{"--scale="}, "from 1 to 4"},
      {{"--scale=5"}, "from 1 to 4"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so a message left by the row before cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ScoreFolder, XdgDataHomeOrTheHomeFolder) {
  // An XDG folder gets just /vantrel added, while a home folder gets /.local/share/vantrel.
  EXPECT_EQ(XdgScoreFolder("/data/xdg", "/home/ann"), "/data/xdg/vantrel");
  EXPECT_EQ(XdgScoreFolder(nullptr, "/home/ann"), "/home/ann/.local/share/vantrel");
  // An empty variable counts as one that is not set.
  EXPECT_EQ(XdgScoreFolder("", "/home/ann"), "/home/ann/.local/share/vantrel");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
  EXPECT_EQ(XdgScoreFolder("rel/xdg", "/home/ann"), "/home/ann/.local/share/vantrel");
}

// Without HOME (or with a relative one) the home folder comes from the password database; the
// working folder is the last resort, when neither has one.
TEST(ScoreFolder, WithoutHomeThePasswordDatabasesHomeFolder) {
  // The columns stand in order of preference: the first absolute path wins. With HOME at /home/ann
  // the password entry /home/bob is passed over; with HOME "relative" it is used.
  const struct {
    const char *xdg, *home, *password, *folder;
  } cases[] = {
      {nullptr, nullptr, "/home/bob", "/home/bob/.local/share/vantrel"},
      {nullptr, "", "/home/bob", "/home/bob/.local/share/vantrel"},
      {nullptr, "relative", "/home/bob", "/home/bob/.local/share/vantrel"},
      {nullptr, "/home/ann", "/home/bob", "/home/ann/.local/share/vantrel"},
      {"/data/xdg", nullptr, "/home/bob", "/data/xdg/vantrel"},
      {nullptr, nullptr, nullptr, "./vantrel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XdgScoreFolder(c.xdg, c.home, c.password), c.folder)
        << (c.home ? c.home : "(no HOME)");
  }
}

// The compiled shaders go to the XDG cache folder by the same rules, but never into the working
// folder: without any home folder nothing is kept.
TEST(CacheFolder, XdgCacheHomeOrTheHomeFoldersCacheOrNone) {
  // An empty folder is the answer for "keep no cache". The score folder ends at ./vantrel for the
  // same three nulls, so the two functions differ in their last step.
  const struct {
    const char *xdg, *home, *password, *folder;
  } cases[] = {
      {"/data/cache", "/home/ann", "/home/bob", "/data/cache/vantrel"},
      {nullptr, "/home/ann", "/home/bob", "/home/ann/.cache/vantrel"},
      {"relative", "/home/ann", nullptr, "/home/ann/.cache/vantrel"},
      {"", nullptr, "/home/bob", "/home/bob/.cache/vantrel"},
      {nullptr, "relative", nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XdgCacheFolder(c.xdg, c.home, c.password), c.folder)
        << (c.xdg ? c.xdg : "(no XDG_CACHE_HOME)") << " " << (c.home ? c.home : "(no HOME)");
  }
}

// The folder the game itself asks for, from its real environment: XDG_CACHE_HOME and nothing
// else of XDG's (the data folder is set to something else in every case), a relative or empty
// one ignored, and without HOME the password database's home, never the working folder.
TEST(CacheFolder, TheGamesOwnChoiceReadsXdgCacheHome) {
  const passwd* entry = ::getpwuid(::getuid());
  // A user id without an entry in the password database gives null, and pw_dir could not be read.
  ASSERT_NE(entry, nullptr);
  // Copied into a string before the loop, because getpwuid may reuse its storage on a later call.
  const std::string passwordCache = std::string(entry->pw_dir) + "/.cache/vantrel";
  const struct {
    const char *xdg, *home;
    // A string rather than a pointer as in the tables above, since some rows hold the path built
    // at run time.
    std::string folder;
  } cases[] = {
      {"/data/cache", "/home/ann", "/data/cache/vantrel"},
      {"/data/cache", nullptr, "/data/cache/vantrel"},
      {"", "/home/ann", "/home/ann/.cache/vantrel"},
      {"relative/cache", "/home/ann", "/home/ann/.cache/vantrel"},
      {nullptr, "/home/ann", "/home/ann/.cache/vantrel"},
      {nullptr, nullptr, passwordCache},
      {nullptr, "relative", passwordCache},
      {"relative/cache", nullptr, passwordCache},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(no XDG_CACHE_HOME)") + " " +
                 (c.home ? c.home : "(no HOME)"));
    // Made anew inside the loop, so its lifetime ends with the row. A null in the table stands for
    // a variable that is absent.
    test_support::TEnvironment env;
    env.Set("XDG_CACHE_HOME", c.xdg);
    env.Set("HOME", c.home);
    // Decoys: reading the wrong variable would give /data/share/vantrel or /data/config/vantrel,
    // which match no row.
    env.Set("XDG_DATA_HOME", "/data/share");
    env.Set("XDG_CONFIG_HOME", "/data/config");
    EXPECT_EQ(ChooseCacheFolder(), c.folder);
  }
}

TEST(CellPixels, FixedFiguresAtTwoScreenSizes) {
  TFormScene scene;
  BuildFormScene(scene);
  // The larger screen shows the same picture about its middle, not a stretched one: the shifts are
  // (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156. Cell (1, 1) is thus 201 pixels left of the
  // middle at both sizes: 512 - 311 and 960 - 759.
  const struct {
    int w, h, cellX, cellY, x, y;
  } cases[] = {
      // The centre of cell (5, 5) falls on the middle of the screen: pixel 383 or 384 in y.
      {1024, 768, 1, 1, 311, 534},
      {1024, 768, 10, 10, 691, 248},
      {1920, 1080, 1, 1, 311 + 448, 534 + 156},
      {1920, 1080, 10, 10, 691 + 448, 248 + 156},
  };
  for (const auto& c : cases) {
    const glm::ivec2 p = CellCentrePixel(scene, c.w, c.h, c.cellX, c.cellY);
    // One pixel of play either way allows for rounding of the projected point.
    EXPECT_NEAR(p.x, c.x, 1) << c.w << " " << c.cellX << "," << c.cellY;
    EXPECT_NEAR(p.y, c.y, 1) << c.w << " " << c.cellX << "," << c.cellY;
  }
  const glm::ivec2 centre = CellCentrePixel(scene, 1024, 768, 5, 5);
  // No tolerance in x, unlike y: the centre has to land on 1024 / 2 exactly.
  EXPECT_EQ(centre.x, 512);
  EXPECT_NEAR(centre.y, 384, 1);
}

}  // namespace
}  // namespace vantrel
