// The application's error report: a modal box through SDL, mirrored to standard error.
#include "sdl/error_box.h"

#include <SDL.h>

#include <cstdio>

#include "sdl/dialog_program.h"
#include "sdl/video_driver_choice.h"

namespace vantrel {

void TApplicationErrorReport::Report(const std::string& message) {
  const std::string text = WithFullStop(message);
  std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
  std::fflush(stderr);
  if (!ShowMessageBox || !DisplayNamed()) return;
  bool shown = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // With the game's window as parent SDL uses that window's own system for the box instead of
    // trying others first (an external dialog program that may not be installed).
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), text.c_str(),
                                     SDL_GL_GetCurrentWindow()) == 0;
  } else {
    // A failure before the window stood or after it was taken down (no OpenGL on the display,
    // say) still reaches the player: a box without a parent needs only the display.
    shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), text.c_str(), nullptr) == 0;
  }
  // On Wayland SDL's box is zenity's; a KDE desktop has kdialog instead. Where neither is
  // installed, the line on standard error stands alone.
  if (!shown) (void)ShowErrorWithDialogProgram(title_, text);
}

}  // namespace vantrel
