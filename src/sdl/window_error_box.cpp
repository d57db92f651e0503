// The modal error box in the game's window: its own small event loop over the game's renderer.
#include "sdl/window_error_box.h"

#include <SDL.h>

#include "engine/bitmap_font.h"
#include "engine/ui_scale.h"
#include "gl/renderer.h"
#include "sdl/desktop_scale.h"
#include "sdl/error_box_layout.h"
#include "sdl/window.h"

namespace vantrel {
namespace {

IWindowErrorBox* currentBox = nullptr;

bool DismissingKey(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

}  // namespace

void SetWindowErrorBox(IWindowErrorBox* box) {
  currentBox = box;
}

IWindowErrorBox* CurrentWindowErrorBox() {
  return currentBox;
}

void RunWindowErrorBox(const TGLWindow& window, TGLRenderer& renderer, TUiScale scale,
                       TGLWindowsBitmapFont& font, const std::string& title,
                       const std::string& text) {
  SDL_Window* w = window.Window();
  int width = 0, height = 0;
  window.DrawableSize(width, height);
  const int startWidth = width, startHeight = height;
  TErrorBoxLayout layout;
  TDrawData frame;
  bool redraw = true;
  SDL_Keycode keyDown = SDLK_UNKNOWN;  // a dismissing key pressed while the box stood
  bool pressedOnOk = false;
  bool dismissed = false;
  while (!dismissed) {
    if (redraw) {
      window.MakeCurrent();
      window.DrawableSize(width, height);
      layout = LayOutErrorBox(width, height, scale, font, text);
      ErrorBoxDrawData(layout, width, height, font, title, frame);
      renderer.Invalidate();
      renderer.Render(frame, width, height, 0);
      window.Present();
      renderer.Presented();
      redraw = false;
    }
    SDL_Event e;
    // The box waits for the window system alone: nothing in it moves between events.
    if (SDL_WaitEventTimeout(&e, 500) == 0) continue;
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.repeat == 0 && DismissingKey(e.key.keysym.sym)) keyDown = e.key.keysym.sym;
        break;
      case SDL_KEYUP:
        // The release of a key pressed before the box came (the one that led to the error) is
        // not an answer.
        dismissed = keyDown != SDLK_UNKNOWN && e.key.keysym.sym == keyDown;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        const bool onOk = OnOkButton(layout, WindowUnitsToPixels(e.button.x, ww, width),
                                     WindowUnitsToPixels(e.button.y, wh, height));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          pressedOnOk = onOk;
        } else {
          dismissed = pressedOnOk && onOk;
          pressedOnOk = false;
        }
        break;
      }
      case SDL_WINDOWEVENT:
        redraw = true;
        break;
      case SDL_QUIT:
        dismissed = true;
        break;
      default:
        break;
    }
  }
  window.DrawableSize(width, height);
  if (width != startWidth || height != startHeight) {
    // The game has not seen the new size: the window system said it to the box.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.windowID = SDL_GetWindowID(w);
    SDL_GetWindowSize(w, &resized.window.data1, &resized.window.data2);
    SDL_PushEvent(&resized);
  }
}

}  // namespace vantrel
