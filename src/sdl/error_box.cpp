// The application's error report: a modal box through SDL, mirrored to standard error.
#include "sdl/error_box.h"

#include <SDL.h>

#include <cstdio>

#include "sdl/dialog_program.h"
#include "sdl/video_driver_choice.h"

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
  const std::string boxText = WrappedForBox(text, kBoxLineWidth);
  bool shown = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // With the game's window as parent SDL uses that window's own system for the box instead of
    // trying others first (an external dialog program that may not be installed).
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), boxText.c_str(),
                                     SDL_GL_GetCurrentWindow()) == 0;
  } else {
    // A failure before the window stood or after it was taken down (no OpenGL on the display,
    // say) still reaches the player: a box without a parent needs only the display.
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), boxText.c_str(),
                                     nullptr) == 0;
  }
  // On Wayland SDL's box is zenity's; a KDE desktop has kdialog instead. Where neither is
  // installed, the line on standard error stands alone.
  if (!shown) (void)ShowErrorWithDialogProgram(title_, text);
}

}  // namespace vantrel
