// The bare program: the game's window set-up, then frames that only clear and present, until
// the window is closed or Escape is pressed.
#include <SDL.h>

#include <cstdio>

#include "bare_frame.h"
#include "sdl/window.h"

int main() {
  vantrel::TGLWindow window;
  try {
    vantrel::StartSdlVideo(false);
    window.Open("Vantrel bare", 3, 3);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantrel_bare: %s\n", e.what());
    return 1;
  }
  vantrel::TBareFrame bare(window.Window());
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      if (e.type == SDL_QUIT) return 0;
      if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_ESCAPE) return 0;
    }
    bare.Frame();
  }
}
