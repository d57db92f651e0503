// SDL video start, the full-screen window and its OpenGL context.
#include "sdl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/startup_trace.h"
#include "build_config.h"
#include "sdl/video_driver_choice.h"

namespace vantrel {
namespace {

// A drawable with the screen's own pixels where the desktop scales windows (Wayland), instead
// of a picture that the compositor enlarges and blurs. X11 ignores it.
constexpr Uint32 kHighDpi = SDL_WINDOW_ALLOW_HIGHDPI;

constexpr const char* kNoDisplay =
    "Cannot open a display: no X server or Wayland compositor is available (is DISPLAY or "
    "WAYLAND_DISPLAY set?)";

}  // namespace

void StartSdlVideo(bool allowOffscreenDriver) {
  // With neither an X nor a Wayland display named, there is nothing to probe: probing anyway
  // makes the Wayland client library print its own complaints before ours.
  if (!allowOffscreenDriver && !DisplayNamed() && !EnvironmentSets("SDL_VIDEODRIVER")) {
    throw std::runtime_error(kNoDisplay);
  }
  // The window's class on X11 and its app id on Wayland name the desktop entry, so that docks
  // show its icon; read by SDL from the environment, where a user's own choice stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kApplicationId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 0);
  StartupMark("video start");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(kNoDisplay);
  StartupMark("video started");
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

void SdlDesktopMode(int& width, int& height, int& bitsPerPixel, int display, int* refreshHz) {
  const int displays = SDL_GetNumVideoDisplays();
  if (display < 0 || (displays > 0 && display >= displays)) {
    throw std::runtime_error("There is no display " + std::to_string(display) +
                             " (displays are counted from 0, and there are " +
                             std::to_string(displays) + ")");
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
    throw std::runtime_error(std::string("Cannot read the desktop's display mode: ") +
                             SDL_GetError());
  }
  width = mode.w;
  height = mode.h;
  bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  if (refreshHz != nullptr) *refreshHz = mode.refresh_rate;
}

void FitWindowSize(int& width, int& height, int areaWidth, int areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0 || (width <= areaWidth && height <= areaHeight)) return;
  // Scaled by the tighter of the two ratios, in integers: rounding down keeps both inside.
  const long long w = width, h = height;
  if (w * areaHeight > h * areaWidth) {
    height = static_cast<int>(std::max(1LL, h * areaWidth / w));
    width = areaWidth;
  } else {
    width = static_cast<int>(std::max(1LL, w * areaHeight / h));
    height = areaHeight;
  }
}

TWindowChoice FitWindowToDisplay(const TWindowChoice& choice) {
  SDL_Rect usable{};
  if (!choice.windowed || SDL_GetDisplayUsableBounds(choice.display, &usable) != 0) return choice;
  TWindowChoice fitted = choice;
  FitWindowSize(fitted.width, fitted.height, usable.w, usable.h);
  if (fitted.width != choice.width || fitted.height != choice.height) {
    std::fprintf(stderr,
                 "vantrel: a %dx%d window does not fit the display's usable %dx%d; it opens at "
                 "%dx%d\n",
                 choice.width, choice.height, usable.w, usable.h, fitted.width, fitted.height);
  }
  return fitted;
}

TGLWindow::~TGLWindow() {
  Close();
}

void TGLWindow::Open(const char* title, int glMajor, int glMinor, const TWindowChoice& choice) {
  Close();
  choice_ = choice;
  // Full screen, the window covers the display at its own mode: at the display's origin and at
  // its size, as a window without a manager covers the screen only then.
  int w = 0, h = 0, bpp = 0;
  SdlDesktopMode(w, h, bpp, choice.display);
  SDL_Rect bounds{0, 0, w, h};
  if (SDL_GetDisplayBounds(choice.display, &bounds) != 0) bounds = SDL_Rect{0, 0, w, h};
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

  if (choice.windowed) {
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(choice.display));
    window_ = SDL_CreateWindow(title, centred, centred, choice_.width, choice_.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | kHighDpi);
  } else {
    window_ = SDL_CreateWindow(title, bounds.x, bounds.y, w, h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL | kHighDpi);
  }
  if (window_ == nullptr) {
    throw std::runtime_error(std::string(choice.windowed ? "Could not create the window: "
                                                         : "Could not create the full-screen "
                                                           "window: ") +
                             SDL_GetError());
  }
  const std::string asked =
      "an OpenGL " + std::to_string(glMajor) + "." + std::to_string(glMinor) + " core context";
  StartupMark("window made");
  context_ = SDL_GL_CreateContext(window_);
  StartupMark("context made");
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
  // refuses both, or accepts and does not wait (Xvfb has no retrace), is not an error: the
  // viewer then paces its presents itself.
  if (SDL_GL_SetSwapInterval(-1) != 0) (void)SDL_GL_SetSwapInterval(1);
}

void TGLWindow::CoverDisplay(int display) {
  int w = 0, h = 0, bpp = 0;
  SdlDesktopMode(w, h, bpp, display);
  SDL_Rect bounds{0, 0, w, h};
  if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = SDL_Rect{0, 0, w, h};
  // Without a window manager a window switched to full screen keeps its place and size; put it
  // over the display first, as it is when the game starts full screen.
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, w, h);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void TGLWindow::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (!IsFullScreen()) {
    CoverDisplay(display);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowResizable(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, choice_.width, choice_.height);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  SDL_SetWindowPosition(window_, centred, centred);
}

bool TGLWindow::IsFullScreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool TGLWindow::IsOutOfSight() const {
  return window_ != nullptr &&
         (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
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
