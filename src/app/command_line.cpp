// Parsing of the few options the program takes.
#include "app/command_line.h"

#include <charconv>
#include <string_view>

#include "build_config.h"

namespace vantrel {

namespace {

// A whole decimal number from `lowest` to `highest`, the whole text and nothing else.
bool ParseInt(std::string_view text, int lowest, int highest, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= lowest && out <= highest;
}

// "WIDTHxHEIGHT" with both from 1 to 16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseInt(text.substr(0, x), 1, 16384, width) &&
         ParseInt(text.substr(x + 1), 1, 16384, height);
}

// Whether an option takes a value: none, always (given as "--name=VALUE" or "--name VALUE"), or
// optionally (only a following argument that reads as a value is taken as one).
enum class TValueUse { none, required, optional };

struct TOption {
  std::string_view name;
  TValueUse value;
  // What the error says when the value is missing or unusable.
  std::string_view needs;
  // Sets the option; false when the value is unusable. Options with no value get "".
  bool (*apply)(TCommandLine& line, std::string_view value);
};

constexpr TOption kOptions[] = {
    {"--demo", TValueUse::none, "",
     [](TCommandLine& line, std::string_view) { return line.demo = true; }},
    {"--screenshots", TValueUse::required, "needs a folder",
     [](TCommandLine& line, std::string_view value) {
       line.screenshotFolder = std::string(value);
       return !value.empty();
     }},
    {"--cell-pixels", TValueUse::required, "needs a screen size such as 1024x768",
     [](TCommandLine& line, std::string_view value) {
       int w = 0, h = 0;
       if (!ParseSize(value, w, h)) return false;
       line.cellPixelsWidth = w;
       line.cellPixelsHeight = h;
       return true;
     }},
    // Alone, the window keeps its default size.
    {"--window", TValueUse::optional, "takes a size such as 800x600",
     [](TCommandLine& line, std::string_view value) {
       line.window = true;
       return value.empty() || ParseSize(value, line.windowWidth, line.windowHeight);
     }},
    {"--display", TValueUse::required, "needs a display number from 0",
     [](TCommandLine& line, std::string_view value) {
       return ParseInt(value, 0, 255, line.display);
     }},
    {"--scale", TValueUse::required,
     "needs a number from 1 to 4 in steps of 0.25, such as 2 or 1.5",
     [](TCommandLine& line, std::string_view value) {
       line.scale = ParseUiScale(value);
       return line.scale.has_value();
     }},
    {"--version", TValueUse::none, "",
     [](TCommandLine& line, std::string_view) { return line.version = true; }},
    {"--help", TValueUse::none, "",
     [](TCommandLine& line, std::string_view) { return line.help = true; }},
    {"-h", TValueUse::none, "",
     [](TCommandLine& line, std::string_view) { return line.help = true; }},
};

const TOption* FindOption(std::string_view name) {
  for (const TOption& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(int argc, const char* const* argv,
                                             std::string& error) {
  TCommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "--name=VALUE" is the same as "--name VALUE".
    const std::size_t equals = arg.substr(0, 2) == "--" ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const TOption* option = FindOption(name);
    if (option == nullptr) {
      error = "unknown option " + std::string(name) + " (try --help)";
      return std::nullopt;
    }
    const auto refuse = [&] {
      error = std::string(name) + " " + std::string(option->needs);
      return std::nullopt;
    };
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (option->value == TValueUse::none) {
        error = std::string(name) + " takes no value";
        return std::nullopt;
      }
      value = arg.substr(equals + 1);
      // "--window=" names no size: the optional value was given, and empty.
      if (value.empty()) return refuse();
    } else if (option->value != TValueUse::none && i + 1 < argc) {
      const std::string_view next = argv[i + 1];
      // An optional value is taken only from an argument that is no option.
      if (option->value == TValueUse::required || next.substr(0, 2) != "--") {
        value = next;
        ++i;
      }
    } else if (option->value == TValueUse::required) {
      return refuse();
    }
    if (!option->apply(line, value)) return refuse();
  }
  if (!line.screenshotFolder.empty() && !line.demo) {
    error = "--screenshots works only with --demo";
    return std::nullopt;
  }
  return line;
}

const char* UsageText() {
  return "Usage: vantrel [--window[=WxH]] [--display=N] [--scale=N]\n"
         "               [--demo [--screenshots=FOLDER]]\n"
         "       vantrel --cell-pixels=WxH | --version | --help\n"
         "  (no option)           play full screen on the first display; Escape quits\n"
         "  --window[=WxH]        play in a resizable window (1024x768 when no size is given,\n"
         "                        at most the display's usable area); F11 switches between\n"
         "                        window and full screen\n"
         "  --display=N           play on display N, counted from 0\n"
         "  --scale=N             draw the controls and texts N times as large, N from 1 to 4\n"
         "                        in steps of 0.25 (default: the desktop's scale)\n"
         "  --demo                watch the computer play a whole game for you; Escape quits\n"
         "  --screenshots=FOLDER  with --demo: save menu.png, placement.png, battle.png and\n"
         "                        game-over.png into FOLDER, then end\n"
         "  --cell-pixels=WxH     print \"X Y x y\": the screen pixel of the centre of each sea\n"
         "                        cell (X, Y from 0 to 11) on a W x H screen, then end\n"
         "  --version             print the version, then end\n"
         "An option's value may also follow it as the next argument (--display 1).\n"
         "Keys: arrows, Tab and Return in the menu; arrows move the cell cursor, Return or\n"
         "Space places a ship or fires, R turns the ship. See vantrel(6) for more.\n";
}

std::string VersionText() {
  return std::string("vantrel ") + kVersion + "\n";
}

}  // namespace vantrel
