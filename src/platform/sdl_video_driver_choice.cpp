// The X11-only hint for SDL's video start-up.
#include "platform/sdl_video_driver_choice.h"

#include <SDL.h>

#include <cstdlib>

namespace vantrel {

namespace {
bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}
}  // namespace

void PreferX11WhereOnlyDisplayIsSet() {
  if (IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace vantrel
