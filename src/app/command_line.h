// The program's command line: window or full screen and the display, the scale of the controls,
// the demo, its screenshots, the version, and the cell-pixel table for tests.
#pragma once

#include <optional>
#include <string>

#include "engine/ui_scale.h"

namespace vantrel {

struct TCommandLine {
  // Play a whole game by itself.
  bool demo = false;
  // With the demo: write a picture of each stage into this folder, then end.
  std::string screenshotFolder;
  // Print the screen pixels of the sea cells' centres for a screen of this size, then end.
  std::optional<int> cellPixelsWidth;
  std::optional<int> cellPixelsHeight;
  bool help = false;
  bool version = false;
  // Play in a resizable window of this size instead of full screen.
  bool window = false;
  int windowWidth = 1024;
  int windowHeight = 768;
  // The display (monitor) to play on, counted from 0.
  int display = 0;
  // The size of the controls and texts, in place of the desktop's scale.
  std::optional<TUiScale> scale;
};

// Reads argv; on a bad command line returns nullopt with a one-line `error` for the user.
std::optional<TCommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error);

// The usage text printed by --help.
const char* UsageText();

// The line printed by --version.
std::string VersionText();

}  // namespace vantrel
