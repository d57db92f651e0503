// Parsing of the few options the program takes.
#include "app/command_line.h"

#include <charconv>
#include <string_view>

#include "build_config.h"

namespace vantrel {

namespace {

// "WIDTHxHEIGHT" with both positive.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out > 0 && out <= 16384;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(int argc, const char* const* argv,
                                             std::string& error) {
  TCommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--demo") {
      line.demo = true;
    } else if (arg == "--screenshots") {
      if (!hasValue || std::string_view(argv[i + 1]).empty()) {
        error = "--screenshots needs a folder";
        return std::nullopt;
      }
      line.screenshotFolder = argv[++i];
    } else if (arg == "--cell-pixels") {
      int w = 0, h = 0;
      if (!hasValue || !ParseSize(argv[i + 1], w, h)) {
        error = "--cell-pixels needs a screen size such as 1024x768";
        return std::nullopt;
      }
      ++i;
      line.cellPixelsWidth = w;
      line.cellPixelsHeight = h;
    } else if (arg == "--window") {
      line.window = true;
      // The size is optional: a following argument that is no size is the next option.
      int w = 0, h = 0;
      if (hasValue && ParseSize(argv[i + 1], w, h)) {
        ++i;
        line.windowWidth = w;
        line.windowHeight = h;
      } else if (hasValue && std::string_view(argv[i + 1]).substr(0, 2) != "--") {
        error = "--window takes a size such as 800x600";
        return std::nullopt;
      }
    } else if (arg == "--display") {
      int n = -1;
      const std::string_view value = hasValue ? std::string_view(argv[i + 1]) : std::string_view();
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (!hasValue || value.empty() || ec != std::errc() || end != value.data() + value.size() ||
          n < 0 || n > 255) {
        error = "--display needs a display number from 0";
        return std::nullopt;
      }
      ++i;
      line.display = n;
    } else if (arg == "--scale" || arg.substr(0, 8) == "--scale=") {
      const bool joined = arg.size() > 7;
      const std::string_view value =
          joined ? arg.substr(8) : (hasValue ? std::string_view(argv[i + 1]) : std::string_view());
      line.scale = ParseUiScale(value);
      if (!line.scale) {
        error = "--scale needs a number from 1 to 4 in steps of 0.25, such as 2 or 1.5";
        return std::nullopt;
      }
      if (!joined) ++i;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else {
      error = "unknown option " + std::string(arg) + " (try --help)";
      return std::nullopt;
    }
  }
  if (!line.screenshotFolder.empty() && !line.demo) {
    error = "--screenshots works only with --demo";
    return std::nullopt;
  }
  return line;
}

const char* UsageText() {
  return "Usage: vantrel [--window [WxH]] [--display N] [--scale N]\n"
         "               [--demo [--screenshots FOLDER]]\n"
         "       vantrel --cell-pixels WxH | --version | --help\n"
         "  (no option)           play full screen on the first display; Escape quits\n"
         "  --window [WxH]        play in a resizable window (1024x768 when no size is given);\n"
         "                        F11 switches between window and full screen\n"
         "  --display N           play on display N, counted from 0\n"
         "  --scale N             draw the controls and texts N times as large, N from 1 to 4\n"
         "                        in steps of 0.25 (default: the desktop's scale)\n"
         "  --demo                watch the computer play a whole game for you; Escape quits\n"
         "  --screenshots FOLDER  with --demo: save menu.png, placement.png, battle.png and\n"
         "                        game-over.png into FOLDER, then end\n"
         "  --cell-pixels WxH     print \"X Y x y\": the screen pixel of the centre of each sea\n"
         "                        cell (X, Y from 0 to 11) on a W x H screen, then end\n"
         "  --version             print the version, then end\n"
         "See vantrel(6) for more.\n";
}

std::string VersionText() {
  return std::string("vantrel ") + kVersion + "\n";
}

}  // namespace vantrel
