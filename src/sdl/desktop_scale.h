// The desktop's scale for high-density screens, and pointer positions in the drawable's pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/ui_scale.h"

struct SDL_Window;

namespace vantrel {

// What the scale of the controls and texts can be taken from.
struct TDesktopScaleSources {
  // --scale on the command line.
  std::optional<TUiScale> commandLine;
  // Pixels of the window's drawable per window unit: the Wayland output's scale for a high-DPI
  // window, 1 under X11.
  double pixelsPerWindowUnit = 1.0;
  // The GDK_SCALE environment variable, as GTK programs read it (nullptr: not set).
  const char* gdkScale = nullptr;
  // The Xft.dpi X resource.
  std::optional<double> xftDpi;
};

// The first source that says something, in this order: the command line; a drawable with more
// pixels than window units; GDK_SCALE; Xft.dpi over 96 dots per inch; otherwise 1. A measured
// factor is rounded to the nearest scale (144 dots per inch give 1.5); a GDK_SCALE that is no
// number, or a factor below 1, says nothing (GTK's own variable is not ours to refuse).
TUiScale ChooseUiScale(const TDesktopScaleSources& sources);

// The value of Xft.dpi in the X server's resource string ("Xft.dpi:\t192\n..."), if any.
std::optional<double> XftDpiFromResources(std::string_view resources);

// The X resources of the X server that `window` is shown on; empty where SDL is not on X11 or
// Xlib cannot be loaded.
std::string WindowXResources(SDL_Window* window);

// A pointer coordinate in window units as a pixel of the drawable, whose size may differ from
// the window's on a high-density screen.
int WindowUnitsToPixels(int units, int windowSize, int drawableSize);

}  // namespace vantrel
