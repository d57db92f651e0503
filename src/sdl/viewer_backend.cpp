// SDL window, OpenGL context, event translation and depth-buffer picking of the full-screen viewer.
#include "sdl/viewer_backend.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/draw_data.h"
#include "gl/renderer.h"
#include "sdl/program_binary_files.h"

namespace vantrel {
namespace {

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

// One row across the middle of the window's back buffer, colour and depth, as bytes: what a
// present either leaves in the back buffer or not.
std::string ReadMiddleRow(const TGLWindow& window) {
  int w = 0, h = 0;
  window.DrawableSize(w, h);
  if (w <= 0 || h <= 0) return {};
  std::string row(static_cast<std::size_t>(w) * (4 + sizeof(float)), '\0');
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, h / 2, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  glReadPixels(0, h / 2, w, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
               row.data() + static_cast<std::ptrdiff_t>(w) * 4);
  return row;
}

// The refresh rate of the display the window is on; 0 when unknown.
int WindowRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where the driver tells how old the back buffer's picture is (GLX_EXT_buffer_age under X,
// EGL_EXT_buffer_age elsewhere): which of the two to ask, found once the context is current.
TBufferAgeSource FindBufferAgeSource() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0 && glXGetCurrentContext() != nullptr) {
    Display* display = glXGetCurrentDisplay();
    if (display != nullptr &&
        epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_buffer_age")) {
      return TBufferAgeSource::Glx;
    }
    return TBufferAgeSource::Probe;
  }
  const EGLDisplay display = eglGetCurrentDisplay();
  if (display != EGL_NO_DISPLAY && eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE &&
      epoxy_has_egl_extension(display, "EGL_EXT_buffer_age")) {
    return TBufferAgeSource::Egl;
  }
  return TBufferAgeSource::Probe;
}

// The driver's age of the back buffer: 0, its picture is undefined; n, it holds the frame
// presented n frames ago. -1 where the driver does not say.
int DriverBufferAge(TBufferAgeSource source) {
  if (source == TBufferAgeSource::Glx) {
    unsigned int age = 0;
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT,
                     &age);
    return static_cast<int>(age);
  }
  if (source == TBufferAgeSource::Egl) {
    EGLint age = 0;
    if (eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT,
                        &age) == EGL_TRUE) {
      return age;
    }
  }
  return -1;
}

}  // namespace

TSdlViewerBackend::TSdlViewerBackend(bool allowOffscreenDriver, int glMajor, int glMinor)
    : allowOffscreenDriver_(allowOffscreenDriver), glMajor_(glMajor), glMinor_(glMinor) {
  const char* unpaced = std::getenv("VANTREL_UNPACED");
  pacer_.SetEnabled(unpaced == nullptr || std::strcmp(unpaced, "1") != 0);
}

void TSdlViewerBackend::SetProgramBinaryFolder(std::string folder) {
  programBinaries_ = std::make_unique<TProgramBinaryFiles>(std::move(folder));
}

TSdlViewerBackend::~TSdlViewerBackend() {
  if (window_.IsOpen()) {
    window_.MakeCurrent();
    renderer_.reset();
    window_.Close();
  }
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TSdlViewerBackend::EnsureVideo() {
  if (videoStarted_) return;
  StartSdlVideo(allowOffscreenDriver_);
  videoStarted_ = true;
}

void TSdlViewerBackend::DesktopMode(int& width, int& height, int& bitsPerPixel) {
  EnsureVideo();
  SdlDesktopMode(width, height, bitsPerPixel, choice_.display);
  // A game in a window takes the window's size as its screen.
  if (window_.IsOpen() && !window_.IsFullScreen()) {
    window_.DrawableSize(width, height);
  } else if (!window_.IsOpen() && choice_.windowed) {
    width = choice_.width;
    height = choice_.height;
  }
}

void TSdlViewerBackend::TakeWindowSize(TGLFullScreenViewer& viewer) {
  int w = 0, h = 0;
  window_.DrawableSize(w, h);
  pacer_.SetRefreshRate(WindowRefreshRate(window_.Window()));
  if (renderer_ != nullptr) renderer_->Invalidate();
  if (w <= 0 || h <= 0 || (w == viewer.Width && h == viewer.Height)) return;
  viewer.Width = w;
  viewer.Height = h;
  if (viewer.OnResize) viewer.OnResize();
}

void TSdlViewerBackend::Open(TGLFullScreenViewer& viewer) {
  (void)viewer;
  if (!window_.IsOpen()) {
    EnsureVideo();
    window_.Open("Vantrel", glMajor_, glMinor_, choice_);
    pacer_.SetRefreshRate(WindowRefreshRate(window_.Window()));
    try {
      renderer_ = std::make_unique<TGLRenderer>(programBinaries_.get());
    } catch (...) {
      window_.Close();
      throw;
    }
    ageSource_ = FindBufferAgeSource();
    // Whether the back buffer keeps its picture is found with the first frame that is shown,
    // not with frames of its own before it: until then every frame is drawn whole.
    keepsFrame_ = false;
    keepTested_ = ageSource_ != TBufferAgeSource::Probe;
  } else {
    // The same window and context: shown again, and a full-screen one fitted to its display
    // should that have changed size meanwhile.
    int w = 0, h = 0, bpp = 0;
    SdlDesktopMode(w, h, bpp, std::max(0, SDL_GetWindowDisplayIndex(window_.Window())));
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.Window(), &ww, &wh);
    if (window_.IsFullScreen() && (ww != w || wh != h)) SDL_SetWindowSize(window_.Window(), w, h);
    if (!shown_) SDL_ShowWindow(window_.Window());
    renderer_->Invalidate();
  }
  shown_ = true;
  heldButtons_ = 0;
}

void TSdlViewerBackend::Close() {
  if (!shown_) return;
  SDL_HideWindow(window_.Window());
  shown_ = false;
}

void TSdlViewerBackend::DrawableSize(int& width, int& height) const {
  window_.DrawableSize(width, height);
  if (!shown_) width = height = 0;
}

int TSdlViewerBackend::BufferAge() const {
  const int age = DriverBufferAge(ageSource_);
  if (age >= 0) return age;
  // The driver does not say: what the first present showed.
  return keepsFrame_ ? 1 : 0;
}

void TSdlViewerBackend::Render(TGLFullScreenViewer& viewer) {
  if (renderer_ == nullptr || !shown_ || window_.IsOutOfSight()) return;
  window_.MakeCurrent();
  int w = 0, h = 0;
  DrawableSize(w, h);
  const TDrawData& data = viewer.BuildDrawData();
  renderer_->Render(data, w, h, BufferAge());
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
      case SDL_KEYDOWN:
        // Window or full screen is the window system's business: the form never sees F11.
        if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
          window_.ToggleFullScreen();
          TakeWindowSize(viewer);
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_F11) break;
        if (viewer.OnKeyUp) viewer.OnKeyUp(static_cast<int>(e.key.keysym.sym), Modifiers());
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          TakeWindowSize(viewer);
        } else if (renderer_ != nullptr && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                            e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                            e.window.event == SDL_WINDOWEVENT_RESTORED)) {
          // The window system may have drawn over the picture.
          renderer_->Invalidate();
        }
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
  if (!shown_) return;
  if (window_.IsOutOfSight()) {
    // Nothing to show: wait for the window system instead of drawing, but not for long, so that
    // the frame clock and the turn timers go on as they would on screen.
    (void)SDL_WaitEventTimeout(nullptr, 100);
    pacer_.Restart();
    return;
  }
  if (keepTested_ || renderer_ == nullptr || !renderer_->HasFrame()) {
    window_.Present();
  } else {
    PresentAndTestKeep();
  }
  const double sleep = pacer_.AfterPresent(MonotonicSeconds());
  if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void TSdlViewerBackend::PresentAndTestKeep() {
  // The first frame was drawn whole into a back buffer that held nothing before. A driver that
  // keeps the buffer (software rasterisers copying it to the window) still holds that picture,
  // colour and depth, after the present; one that swaps or discards buffers shows another one,
  // never drawn, in its place.
  window_.MakeCurrent();
  const std::string before = ReadMiddleRow(window_);
  window_.Present();
  keepsFrame_ = !before.empty() && ReadMiddleRow(window_) == before;
  keepTested_ = true;
}

glm::vec3 TSdlViewerBackend::PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) {
  if (renderer_ == nullptr || !renderer_->HasFrame()) {
    if (viewer.Camera == nullptr) return glm::vec3(0.0f, 0.0f, -1.0e30f);
    return UnprojectPixel(viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height),
                          viewer.Camera->ViewMatrix(), viewer.Width, viewer.Height, x, y, 1.0f);
  }
  window_.MakeCurrent();
  return renderer_->PixelToWorld(x, y);
}

}  // namespace vantrel
