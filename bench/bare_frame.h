// The bare frame the benchmarks compare with: clear colour and depth, drain events, present.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

namespace vantrel {

class TBareFrame {
 public:
  explicit TBareFrame(SDL_Window* window) : window_(window) {}

  void Frame() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.941f, 0.941f, 0.941f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
    }
    SDL_GL_SwapWindow(window_);
  }

 private:
  SDL_Window* window_;
};

}  // namespace vantrel
