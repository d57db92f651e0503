// Which of SDL's video drivers to try, from the display the environment names.
#pragma once

namespace vantrel {

// Whether the environment variable `name` is set to something other than the empty string.
bool EnvironmentSets(const char* name);

// Whether the environment names an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY).
bool DisplayNamed();

// Where DISPLAY names an X server and WAYLAND_DISPLAY names no Wayland compositor (and the user
// has not chosen a driver through SDL_VIDEODRIVER), tells SDL to try X11 only: probing Wayland
// first would make its client library print its own complaints when the X server is not there.
// Call before SDL's video starts.
void PreferX11WhereOnlyDisplayIsSet();

}  // namespace vantrel
