// SDL window, OpenGL context, event translation and depth-buffer picking of the full-screen viewer.
#include "platform/sdl_viewer_backend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/renderer.h"

namespace vantrel {
namespace {

constexpr const char* kNoDisplay =
    "Cannot open a display: no X server is available (is DISPLAY set?)";

// glibc returns freed memory to the system after every frame by default, and the pages then
// fault in again on the next one; with the renderer's per-frame work that multiplies the cost
// of small draw calls. Keeping up to 512 MiB of free heap avoids it.
void KeepFreedMemory() {
  static const bool once = [] {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
  }();
  (void)once;
}

TShiftState Modifiers() {
  const SDL_Keymod mod = SDL_GetModState();
  TShiftState s = 0;
  if ((mod & KMOD_SHIFT) != 0) s |= ssShift;
  if ((mod & KMOD_ALT) != 0) s |= ssAlt;
  if ((mod & KMOD_CTRL) != 0) s |= ssCtrl;
  return s;
}

bool ToMouseButton(Uint8 sdlButton, TMouseButton& button, TShiftState& flag) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      button = TMouseButton::mbLeft;
      flag = ssLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      button = TMouseButton::mbRight;
      flag = ssRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      button = TMouseButton::mbMiddle;
      flag = ssMiddle;
      return true;
    default:
      return false;
  }
}

TShiftState HeldButtons(Uint32 sdlState) {
  TShiftState s = 0;
  if ((sdlState & SDL_BUTTON_LMASK) != 0) s |= ssLeft;
  if ((sdlState & SDL_BUTTON_RMASK) != 0) s |= ssRight;
  if ((sdlState & SDL_BUTTON_MMASK) != 0) s |= ssMiddle;
  return s;
}

}  // namespace

TSdlViewerBackend::TSdlViewerBackend(bool allowOffscreenDriver, int glMajor, int glMinor)
    : allowOffscreenDriver_(allowOffscreenDriver), glMajor_(glMajor), glMinor_(glMinor) {
  KeepFreedMemory();
}

TSdlViewerBackend::~TSdlViewerBackend() {
  Close();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TSdlViewerBackend::EnsureVideo() {
  if (videoStarted_) return;
  // With neither an X nor a Wayland display named, there is nothing to probe: probing anyway
  // makes the Wayland client library print its own complaints before ours.
  const auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
  };
  if (!allowOffscreenDriver_ && unset("DISPLAY") && unset("WAYLAND_DISPLAY") &&
      unset("SDL_VIDEODRIVER")) {
    throw std::runtime_error(kNoDisplay);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(kNoDisplay);
  // Without an X server SDL may settle for a driver that shows nothing; the player must hear
  // that there is no display rather than see a program that runs invisibly.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
                        (std::strcmp(driver, "offscreen") == 0 && !allowOffscreenDriver_);
  if (headless) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(kNoDisplay);
  }
  videoStarted_ = true;
}

void TSdlViewerBackend::DesktopMode(int& width, int& height, int& bitsPerPixel) {
  EnsureVideo();
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    throw std::runtime_error(std::string("Cannot read the desktop's display mode: ") +
                             SDL_GetError());
  }
  width = mode.w;
  height = mode.h;
  bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

void TSdlViewerBackend::Open(TGLFullScreenViewer& viewer) {
  if (IsOpen()) Close();
  EnsureVideo();
  (void)viewer;
  // The window covers the desktop at its own mode: at (0, 0) and at the desktop's size, as a
  // window without a manager covers the screen only then.
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    throw std::runtime_error(std::string("Cannot read the desktop's display mode: ") +
                             SDL_GetError());
  }
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, glMajor_);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glMinor_);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  window_ = SDL_CreateWindow("Vantrel", 0, 0, mode.w, mode.h,
                             SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_OPENGL);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("Could not create the full-screen window: ") +
                             SDL_GetError());
  }
  const std::string asked =
      "an OpenGL " + std::to_string(glMajor_) + "." + std::to_string(glMinor_) + " core context";
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    const std::string error = SDL_GetError();
    Close();
    throw std::runtime_error("Could not create " + asked + ": " + error);
  }
  if (epoxy_gl_version() < glMajor_ * 10 + glMinor_ || !epoxy_is_desktop_gl()) {
    const int got = epoxy_gl_version();
    Close();
    throw std::runtime_error("Could not create " + asked + ": the driver gave OpenGL " +
                             std::to_string(got / 10) + "." + std::to_string(got % 10));
  }
  // Frames run back to back; a driver that refuses to stop waiting for the retrace is not an
  // error (Xvfb reports a failure although it does not wait).
  SDL_GL_SetSwapInterval(0);
  try {
    renderer_ = std::make_unique<TGLRenderer>();
  } catch (...) {
    Close();
    throw;
  }
  heldButtons_ = 0;
}

void TSdlViewerBackend::Close() {
  if (context_ != nullptr) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    renderer_.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  renderer_.reset();
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
}

void TSdlViewerBackend::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void TSdlViewerBackend::Render(TGLFullScreenViewer& viewer) {
  if (renderer_ == nullptr) return;
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  int w = 0, h = 0;
  DrawableSize(w, h);
  renderer_->Render(viewer, w, h);
}

void TSdlViewerBackend::PumpEvents(TGLFullScreenViewer& viewer) {
  SDL_Event e;
  // A handler may switch the viewer off; the events after that have no window to belong to.
  while (IsOpen() && SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        TMouseButton button{};
        TShiftState flag = 0;
        if (!ToMouseButton(e.button.button, button, flag)) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        heldButtons_ = down ? (heldButtons_ | flag) : (heldButtons_ & ~flag);
        const TShiftState shift = Modifiers() | heldButtons_;
        if (down && viewer.OnMouseDown) viewer.OnMouseDown(button, shift, e.button.x, e.button.y);
        if (!down && viewer.OnMouseUp) viewer.OnMouseUp(button, shift, e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEMOTION:
        heldButtons_ = HeldButtons(e.motion.state);
        if (viewer.OnMouseMove) {
          viewer.OnMouseMove(Modifiers() | heldButtons_, e.motion.x, e.motion.y);
        }
        break;
      case SDL_KEYUP:
        if (viewer.OnKeyUp) viewer.OnKeyUp(static_cast<int>(e.key.keysym.sym), Modifiers());
        break;
      case SDL_QUIT:
        if (viewer.OnCloseRequest) viewer.OnCloseRequest();
        break;
      default:
        break;
    }
  }
}

void TSdlViewerBackend::Present() {
  if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

glm::vec3 TSdlViewerBackend::PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) {
  if (renderer_ == nullptr || !renderer_->HasFrame()) {
    if (viewer.Camera == nullptr) return glm::vec3(0.0f, 0.0f, -1.0e30f);
    return TGLRenderer::UnprojectPixel(viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height),
                                       viewer.Camera->ViewMatrix(), viewer.Width, viewer.Height, x,
                                       y, 1.0f);
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  return renderer_->PixelToWorld(x, y);
}

}  // namespace vantrel
