// The desktop's scale from the window system's settings; pointer positions in pixels.
#include "sdl/desktop_scale.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace vantrel {
namespace {

// Derives one scale from several desktop settings and maps pointer coordinates to drawable pixels.
// Number and Measured return an empty optional for unusable input, which lets ChooseUiScale move
// on to its next source. On X11, WindowXResources supplies the kind of text that
// XftDpiFromResources searches for the dpi value.
constexpr double kOrdinaryDpi = 96.0;

// A factor of 1 or more, rounded to the nearest scale; nothing for anything else.
std::optional<TUiScale> Measured(double factor) {
  // Written as a negated test so that NaN is refused too; factor < 1.0 would let it through.
  if (!(factor >= 1.0)) return std::nullopt;
  return NearestUiScale(factor);
}

std::optional<double> Number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // The whole trimmed text has to be a number: "2x" stops before the end and gives nothing.
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

TUiScale ChooseUiScale(const TDesktopScaleSources& sources) {
  if (sources.commandLine) return *sources.commandLine;
  // A ratio of exactly 1 is no answer here and falls through, whereas a GDK_SCALE of 1 is one and
  // keeps Xft.dpi from being consulted.
  if (sources.pixelsPerWindowUnit > 1.0) {
    if (const auto s = Measured(sources.pixelsPerWindowUnit)) return *s;
  }
  if (sources.gdkScale != nullptr) {
    if (const auto factor = Number(sources.gdkScale)) {
      if (const auto s = Measured(*factor)) return *s;
    }
  }
  if (sources.xftDpi) {
    if (const auto s = Measured(*sources.xftDpi / kOrdinaryDpi)) return *s;
  }
  return TUiScale();
}

std::optional<double> XftDpiFromResources(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  std::optional<double> dpi;
  while (!resources.empty()) {
    const std::size_t eol = resources.find('\n');
    const std::string_view line = resources.substr(0, eol);
    // The last setting of a name is the one in force.
    if (line.substr(0, kName.size()) == kName) dpi = Number(line.substr(kName.size()));
    // The last line may lack a newline; without this exit npos + 1 would wrap to 0, nothing would
    // be removed and the loop would never end.
    if (eol == std::string_view::npos) break;
    resources.remove_prefix(eol + 1);
  }
  return dpi;
}

std::string WindowXResources(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct the caller uses, so it is set before
  // the query.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return {};
  }
  // SDL loads Xlib itself at run time; so does this, for the one call it needs.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (xlib == nullptr) return {};
  using TResourceManagerString = char* (*)(Display*);
  const auto resourceManagerString =
      reinterpret_cast<TResourceManagerString>(dlsym(xlib, "XResourceManagerString"));
  std::string resources;
  if (resourceManagerString != nullptr) {
    // The returned text belongs to Xlib, so it is copied and not freed.
    if (const char* text = resourceManagerString(info.info.x11.display)) resources = text;
  }
  dlclose(xlib);
  return resources;
}

int WindowUnitsToPixels(int units, int windowSize, int drawableSize) {
  // Also keeps a zero window size out of the division below.
  if (windowSize <= 0 || drawableSize <= 0 || windowSize == drawableSize) return units;
  // Multiplies first, in a wider type, to keep precision without overflow: unit 333 of a 1000-unit
  // window with 1500 pixels gives 499, the half dropped.
  return static_cast<int>(static_cast<long long>(units) * drawableSize / windowSize);
}

}  // namespace vantrel
