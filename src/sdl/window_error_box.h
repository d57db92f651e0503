// The error box drawn in the game's own window, modal: where a window and its OpenGL context
// stand, the player's errors are shown there instead of by a dialog program of the desktop.
#pragma once

#include <string>

namespace vantrel {

class TGLRenderer;
class TGLWindow;
class TGLWindowsBitmapFont;
class TUiScale;

// What can show an error in the game's window: the viewer backend while its window stands.
class IWindowErrorBox {
 public:
  virtual ~IWindowErrorBox() = default;
  // Shows the message and returns once the player has dismissed it; false where it cannot be
  // shown in the window (no window shown, no font), and then nothing was shown.
  virtual bool ShowError(const std::string& title, const std::string& text) = 0;
};

// The one box of the process that the error report turns to first (nullptr: none).
void SetWindowErrorBox(IWindowErrorBox* box);
IWindowErrorBox* CurrentWindowErrorBox();

// Draws the box with `renderer` into `window` (whose context it makes current) and answers the
// window's events until the player presses and releases Return, Space or Escape, clicks "OK", or
// closes the window (which counts as OK). Exposed or resized, it is drawn again. Events meant for
// the game wait meanwhile only where they concern the window's size: a size changed while the box
// stood is sent again to whoever reads the queue next. The renderer's next frame must be drawn
// whole (its picture is gone): the caller invalidates it.
void RunWindowErrorBox(const TGLWindow& window, TGLRenderer& renderer, TUiScale scale,
                       TGLWindowsBitmapFont& font, const std::string& title,
                       const std::string& text);

}  // namespace vantrel
