// Which of SDL's video drivers to try, from the display the environment names.
#pragma once

#include <vector>

namespace vantrel {

// Whether the environment variable `name` is set to something other than the empty string.
bool EnvironmentSets(const char* name);

// Whether the environment names an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY).
bool DisplayNamed();

// The SDL video drivers to try in turn for the game's window: native Wayland where the session
// names a compositor, then X11 where it names an X server (on a Wayland desktop, its X server
// for older programs). Empty where the user has chosen a driver through SDL_VIDEODRIVER: SDL
// then goes by that alone. Only X11 where DISPLAY alone is set: probing Wayland there would
// make its client library print its own complaints.
std::vector<const char*> VideoDriversToTry();

}  // namespace vantrel
