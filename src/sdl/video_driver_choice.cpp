// The X11-only hint for SDL's video start-up.
#include "sdl/video_driver_choice.h"

#include <SDL.h>

#include <cstdlib>

namespace vantrel {

bool EnvironmentSets(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

bool DisplayNamed() {
  return EnvironmentSets("DISPLAY") || EnvironmentSets("WAYLAND_DISPLAY");
}

void PreferX11WhereOnlyDisplayIsSet() {
  if (EnvironmentSets("DISPLAY") && !EnvironmentSets("WAYLAND_DISPLAY") &&
      !EnvironmentSets("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace vantrel
