// The application's error report: a modal box through SDL, mirrored to standard error.
#include "sdl/error_box.h"

#include <SDL.h>

#include <cstdio>

#include "sdl/dialog_program.h"
#include "sdl/video_driver_choice.h"
#include "sdl/window_error_box.h"

namespace vantrel {
namespace {

// Wide enough for a sentence, narrow enough for the box to fit a screen of 640 pixels.
constexpr std::size_t kBoxLineWidth = 72;

}  // namespace

std::string WrappedForBox(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t lineStart = 0;  // in out
  std::size_t lastSpace = std::string::npos;
  for (const char c : text) {
    if (c == '\n') {
      out += c;
      lineStart = out.size();
      lastSpace = std::string::npos;
      continue;
    }
    if (c == ' ' && out.size() - lineStart >= width) {
      out += '\n';
      lineStart = out.size();
      lastSpace = std::string::npos;
      continue;
    }
    if (c == ' ') lastSpace = out.size();
    out += c;
    if (out.size() - lineStart > width && lastSpace != std::string::npos) {
      out[lastSpace] = '\n';
      lineStart = lastSpace + 1;
      lastSpace = std::string::npos;
    }
  }
  return out;
}

void TApplicationErrorReport::Report(const std::string& message) {
  const std::string text = WithFullStop(message);
  std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
  std::fflush(stderr);
  if (!ShowMessageBox || !DisplayNamed()) return;
  // The game's own window, where it stands and can draw the box, wraps the text to its width.
  if (IWindowErrorBox* box = CurrentWindowErrorBox();
      box != nullptr && box->ShowError(title_, text)) {
    return;
  }
  // On Wayland SDL's box is zenity run by SDL, which takes zenity's 1 for a box shown also when
  // GTK could not open the display: the dialog programs, judged here, come first there.
  const bool wayland = EnvironmentSets("WAYLAND_DISPLAY");
  if (wayland && ShowErrorWithDialogProgram(title_, text)) return;
  const std::string boxText = WrappedForBox(text, kBoxLineWidth);
  // With the game's window as parent SDL uses that window's own system for the box instead of
  // trying others first; a failure before the window stood or after it was taken down (no
  // OpenGL on the display, say) still reaches the player: a box without a parent needs only the
  // display.
  SDL_Window* parent = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GL_GetCurrentWindow() : nullptr;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), boxText.c_str(), parent) ==
      0) {
    return;
  }
  // An X11 desktop without SDL's box (no X server reachable after all): zenity or kdialog. Where
  // neither is installed, the line on standard error stands alone.
  if (!wayland) (void)ShowErrorWithDialogProgram(title_, text);
}

}  // namespace vantrel
