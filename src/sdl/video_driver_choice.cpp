// The order of SDL's video drivers for the game's window.
#include "sdl/video_driver_choice.h"

#include <cstdlib>

namespace vantrel {

bool EnvironmentSets(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

bool DisplayNamed() {
  return EnvironmentSets("DISPLAY") || EnvironmentSets("WAYLAND_DISPLAY");
}

std::vector<const char*> VideoDriversToTry() {
  std::vector<const char*> drivers;
  if (EnvironmentSets("SDL_VIDEODRIVER")) return drivers;
  if (EnvironmentSets("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (EnvironmentSets("DISPLAY")) drivers.push_back("x11");
  return drivers;
}

}  // namespace vantrel
