// The program's command line: the demo, its screenshots, and the cell-pixel table for tests.
#pragma once

#include <optional>
#include <string>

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
};

// Reads argv; on a bad command line returns nullopt with a one-line `error` for the user.
std::optional<TCommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error);

// The usage text printed by --help.
const char* UsageText();

}  // namespace vantrel
