// SDL video start, the full-screen window and its OpenGL context.
#include "sdl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "sdl/video_driver_choice.h"

namespace vantrel {
namespace {

constexpr const char* kNoDisplay =
    "Cannot open a display: no X server is available (is DISPLAY set?)";

}  // namespace

void StartSdlVideo(bool allowOffscreenDriver) {
  // With neither an X nor a Wayland display named, there is nothing to probe: probing anyway
  // makes the Wayland client library print its own complaints before ours.
  if (!allowOffscreenDriver && !DisplayNamed() && !EnvironmentSets("SDL_VIDEODRIVER")) {
    throw std::runtime_error(kNoDisplay);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(kNoDisplay);
  // Without an X server SDL may settle for a driver that shows nothing; the player must hear
  // that there is no display rather than see a program that runs invisibly.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
                        (std::strcmp(driver, "offscreen") == 0 && !allowOffscreenDriver);
  if (headless) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(kNoDisplay);
  }
}

void SdlDesktopMode(int& width, int& height, int& bitsPerPixel) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    throw std::runtime_error(std::string("Cannot read the desktop's display mode: ") +
                             SDL_GetError());
  }
  width = mode.w;
  height = mode.h;
  bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

TGLWindow::~TGLWindow() {
  Close();
}

void TGLWindow::Open(const char* title, int glMajor, int glMinor) {
  Close();
  // The window covers the desktop at its own mode: at (0, 0) and at the desktop's size, as a
  // window without a manager covers the screen only then.
  int w = 0, h = 0, bpp = 0;
  SdlDesktopMode(w, h, bpp);
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, glMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glMinor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  window_ = SDL_CreateWindow(title, 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("Could not create the full-screen window: ") +
                             SDL_GetError());
  }
  const std::string asked =
      "an OpenGL " + std::to_string(glMajor) + "." + std::to_string(glMinor) + " core context";
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    const std::string error = SDL_GetError();
    Close();
    throw std::runtime_error("Could not create " + asked + ": " + error);
  }
  if (epoxy_gl_version() < glMajor * 10 + glMinor || !epoxy_is_desktop_gl()) {
    const int got = epoxy_gl_version();
    Close();
    throw std::runtime_error("Could not create " + asked + ": the driver gave OpenGL " +
                             std::to_string(got / 10) + "." + std::to_string(got % 10));
  }
  // Wait for the vertical retrace, adaptively where the driver offers it. A driver that
  // refuses both (Xvfb has no retrace) is not an error: frames then run back to back.
  if (SDL_GL_SetSwapInterval(-1) != 0) (void)SDL_GL_SetSwapInterval(1);
}

void TGLWindow::Close() {
  if (context_ != nullptr) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
}

void TGLWindow::MakeCurrent() const {
  if (window_ != nullptr) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void TGLWindow::Present() const {
  if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

void TGLWindow::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &width, &height);
}

}  // namespace vantrel
