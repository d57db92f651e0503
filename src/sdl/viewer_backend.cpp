// SDL window, OpenGL context, event translation and depth-buffer picking of the full-screen viewer.
#include "sdl/viewer_backend.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/startup_trace.h"
#include "engine/bitmap_font.h"
#include "engine/draw_data.h"
#include "engine/font_rasteriser.h"
#include "engine/key_codes.h"
#include "gl/renderer.h"
#include "sdl/desktop_scale.h"
#include "sdl/program_binary_files.h"
#include "sdl/video_driver_choice.h"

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

// The virtual key code of an SDL key; 0 for keys the form has no use for.
int ToVirtualKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB:
      return vkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return vkReturn;
    case SDLK_ESCAPE:
      return vkEscape;
    case SDLK_SPACE:
      return vkSpace;
    case SDLK_LEFT:
      return vkLeft;
    case SDLK_UP:
      return vkUp;
    case SDLK_RIGHT:
      return vkRight;
    case SDLK_DOWN:
      return vkDown;
    default:
      break;
  }
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int>(key);
  return vkNone;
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

// Waits up to `milliseconds` for an event from the window system, leaving it in SDL's queue for
// the next PumpEvents. SDL's wait leaves the marker that ends a poll cycle at the end of the
// queue; a poll that met it first would end without asking the window system for what came since
// (a frame late), so it goes too.
void WaitForEvent(int milliseconds) {
  (void)SDL_WaitEventTimeout(nullptr, milliseconds);
  SDL_FlushEvent(SDL_POLLSENTINEL);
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
      return TBufferAgeSource::glx;
    }
    return TBufferAgeSource::probe;
  }
  const EGLDisplay display = eglGetCurrentDisplay();
  if (display != EGL_NO_DISPLAY && eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE &&
      epoxy_has_egl_extension(display, "EGL_EXT_buffer_age")) {
    return TBufferAgeSource::egl;
  }
  return TBufferAgeSource::probe;
}

// The driver's age of the back buffer: 0, its picture is undefined; n, it holds the frame
// presented n frames ago. -1 where the driver does not say.
int DriverBufferAge(TBufferAgeSource source) {
  if (source == TBufferAgeSource::glx) {
    unsigned int age = 0;
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT,
                     &age);
    return static_cast<int>(age);
  }
  if (source == TBufferAgeSource::egl) {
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
    : allowOffscreenDriver_(allowOffscreenDriver),
      glMajor_(glMajor),
      glMinor_(glMinor),
      drivers_(VideoDriversToTry()) {
  const char* unpaced = std::getenv("VANTREL_UNPACED");
  pacer_.SetEnabled(unpaced == nullptr || std::strcmp(unpaced, "1") != 0);
}

void TSdlViewerBackend::SetProgramBinaryFolder(std::string folder) {
  programBinaries_ = std::make_unique<TProgramBinaryFiles>(std::move(folder));
}

TSdlViewerBackend::~TSdlViewerBackend() {
  if (CurrentWindowErrorBox() == this) SetWindowErrorBox(nullptr);
  if (window_.IsOpen()) {
    window_.MakeCurrent();
    renderer_.reset();
    window_.Close();
  }
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TSdlViewerBackend::EnsureVideo() {
  while (!videoStarted_) {
    if (driver_ < drivers_.size()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers_[driver_]);
    try {
      StartSdlVideo(allowOffscreenDriver_);
      videoStarted_ = true;
      // The screen the form lays out for is the window as it will open.
      choice_ = FitWindowToDisplay(choice_);
    } catch (const std::runtime_error& e) {
      if (!TakeNextDriver(e)) throw;
    }
  }
}

bool TSdlViewerBackend::TakeNextDriver(const std::runtime_error& failure) {
  if (driver_ + 1 >= drivers_.size()) return false;
  std::fprintf(stderr, "Vantrel: the %s video driver failed (%s); trying %s\n", drivers_[driver_],
               failure.what(), drivers_[driver_ + 1]);
  ++driver_;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
  return true;
}

void TSdlViewerBackend::OpenWindow() {
  for (;;) {
    EnsureVideo();
    try {
      window_.Open("Vantrel", glMajor_, glMinor_, choice_);
      break;
    } catch (const std::runtime_error& e) {
      // A Wayland compositor without what the window needs: the session's X server may have it.
      if (!TakeNextDriver(e)) throw;
    }
  }
  watchStalls_ = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
  if (EnvironmentSets("VANTREL_LOG_VIDEO_DRIVER")) {
    std::fprintf(stderr, "Vantrel: video driver %s\n", SDL_GetCurrentVideoDriver());
  }
}

void TSdlViewerBackend::DesktopMode(int& width, int& height, int& bitsPerPixel) {
  EnsureVideo();
  SdlDesktopMode(width, height, bitsPerPixel, choice_.display);
  // A game in a window takes the window's size as its screen; an open window's drawable has
  // the screen's pixels also where the desktop's mode counts scaled units.
  if (window_.IsOpen()) {
    window_.DrawableSize(width, height);
  } else if (!window_.IsOpen() && choice_.windowed) {
    width = choice_.width;
    height = choice_.height;
  }
}

void TSdlViewerBackend::TakeRefreshRate() {
  const int hz = WindowRefreshRate(window_.Window());
  pacer_.SetRefreshRate(hz);
  stall_.SetRefreshRate(hz);
}

void TSdlViewerBackend::MeasureWindowUnits() {
  SDL_GetWindowSize(window_.Window(), &windowUnits_.x, &windowUnits_.y);
}

void TSdlViewerBackend::TakeWindowSize(TGLFullScreenViewer& viewer) {
  window_.DrawableSize(drawablePixels_.x, drawablePixels_.y);
  const int w = drawablePixels_.x, h = drawablePixels_.y;
  TakeRefreshRate();
  if (renderer_ != nullptr) renderer_->Invalidate();
  if (w <= 0 || h <= 0 || (w == viewer.Width && h == viewer.Height)) return;
  viewer.Width = w;
  viewer.Height = h;
  if (viewer.OnResize) viewer.OnResize();
}

void TSdlViewerBackend::EnsureWindow() {
  if (window_.IsOpen()) return;
  OpenWindow();
  StartupMark("window open");
  TakeRefreshRate();
  ageSource_ = FindBufferAgeSource();
  // Whether the back buffer keeps its picture is found with the first frame that is shown,
  // not with frames of its own before it: until then every frame is drawn whole.
  keepsFrame_ = false;
  keepTested_ = ageOverride_ != nullptr || ageSource_ != TBufferAgeSource::probe;
  SetWindowErrorBox(this);
}

TUiScale TSdlViewerBackend::UiScale(std::optional<TUiScale> asked) {
  EnsureWindow();
  TDesktopScaleSources sources;
  sources.commandLine = asked;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_.Window(), &ww, &wh);
  window_.DrawableSize(dw, dh);
  if (ww > 0) sources.pixelsPerWindowUnit = static_cast<double>(dw) / ww;
  sources.gdkScale = std::getenv("GDK_SCALE");
  sources.xftDpi = XftDpiFromResources(WindowXResources(window_.Window()));
  uiScale_ = ChooseUiScale(sources);
  return uiScale_;
}

void TSdlViewerBackend::ToPixels(int& x, int& y) const {
  x = WindowUnitsToPixels(x, windowUnits_.x, drawablePixels_.x);
  y = WindowUnitsToPixels(y, windowUnits_.y, drawablePixels_.y);
}

void TSdlViewerBackend::EnsureRenderer() {
  if (renderer_ != nullptr) return;
  window_.MakeCurrent();
  try {
    // Only the programs of the first frame (the menu's: the overlays') are built before it is
    // shown; the renderer builds the others in the frame after the first present.
    renderer_ = std::make_unique<TGLRenderer>(programBinaries_.get(), kNativeGLDialect,
                                              TProgramBuild::asNeeded);
  } catch (...) {
    window_.Close();
    throw;
  }
}

void TSdlViewerBackend::Open(TGLFullScreenViewer& viewer) {
  if (window_.IsOpen() && renderer_ != nullptr) {
    // The same window and context: shown again, and a full-screen one fitted to its display
    // should that have changed size meanwhile.
    int w = 0, h = 0, bpp = 0;
    SdlDesktopMode(w, h, bpp, std::max(0, SDL_GetWindowDisplayIndex(window_.Window())));
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.Window(), &ww, &wh);
    if (window_.IsFullScreen() && (ww != w || wh != h)) SDL_SetWindowSize(window_.Window(), w, h);
    if (!shown_) SDL_ShowWindow(window_.Window());
  }
  EnsureWindow();
  // Where the window opened for UiScale, what the renderer builds now overlaps the form's loading.
  EnsureRenderer();
  // A form laid out before the window stood went by the desktop's mode or the size asked for:
  // the drawable may have other pixels (a dense Wayland screen, a window the desktop fitted or
  // maximised, another driver's screen after the first failed). TakeWindowSize also has the
  // next frame drawn whole.
  MeasureWindowUnits();
  TakeWindowSize(viewer);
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
  if (ageOverride_) return ageOverride_();
  const int age = DriverBufferAge(ageSource_);
  if (age >= 0) return age;
  // The driver does not say: what the first present showed.
  return keepsFrame_ ? 1 : 0;
}

void TSdlViewerBackend::Render(TGLFullScreenViewer& viewer) {
  frameSkipped_ = window_.IsOutOfSight() || stall_.Skips(MonotonicSeconds());
  if (renderer_ == nullptr || !shown_ || frameSkipped_) return;
  // A trial frame of a window out of sight: what it showed before is gone.
  if (stall_.OutOfSight()) renderer_->Invalidate();
  window_.MakeCurrent();
  int w = 0, h = 0;
  DrawableSize(w, h);
  const TDrawData& data = viewer.BuildDrawData();
  if (presents_ == 0) StartupMark("frame built");
  renderer_->Render(data, w, h, BufferAge());
  boxDrawnLast_ = false;
  if (presents_ == 0) StartupMark("frame drawn");
}

void TSdlViewerBackend::PumpEvents(TGLFullScreenViewer& viewer) {
  SDL_Event e;
  // A handler may switch the viewer off; the events after that have no window to belong to.
  while (IsOpen() && SDL_PollEvent(&e) != 0) {
    stall_.Seen();
    eventsDelivered_ = true;
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        TMouseButton button{};
        TShiftState flag = 0;
        if (!ToMouseButton(e.button.button, button, flag)) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        heldButtons_ = down ? (heldButtons_ | flag) : (heldButtons_ & ~flag);
        const TShiftState shift = Modifiers() | heldButtons_;
        int x = e.button.x, y = e.button.y;
        ToPixels(x, y);
        if (down && viewer.OnMouseDown) viewer.OnMouseDown(button, shift, x, y);
        if (!down && viewer.OnMouseUp) viewer.OnMouseUp(button, shift, x, y);
        break;
      }
      case SDL_MOUSEMOTION:
        heldButtons_ = HeldButtons(e.motion.state);
        if (viewer.OnMouseMove) {
          int x = e.motion.x, y = e.motion.y;
          ToPixels(x, y);
          viewer.OnMouseMove(Modifiers() | heldButtons_, x, y);
        }
        break;
      case SDL_KEYDOWN:
        // Window or full screen is the window system's business: the form never sees F11.
        if (e.key.keysym.sym == SDLK_F11) {
          if (e.key.repeat == 0) {
            window_.ToggleFullScreen();
            MeasureWindowUnits();
            TakeWindowSize(viewer);
          }
          break;
        }
        if (viewer.OnKeyDown) {
          viewer.OnKeyDown(ToVirtualKey(e.key.keysym.sym), Modifiers(), e.key.repeat != 0);
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_F11) break;
        if (viewer.OnKeyUp) viewer.OnKeyUp(ToVirtualKey(e.key.keysym.sym), Modifiers());
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // The window's size in its units comes with the event; the drawable's is asked for.
          windowUnits_ = {e.window.data1, e.window.data2};
          TakeWindowSize(viewer);
        } else if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
          MeasureWindowUnits();
          TakeWindowSize(viewer);
        } else if (renderer_ != nullptr) {
          // The window system may have drawn over the picture (exposed, shown, restored), or
          // changed the window's state (focus, place): on Wayland a change of state, the title
          // bar's included, takes effect with the window's next commit, which a still picture
          // would never send. The next frame is drawn whole and presented.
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
  if (frameSkipped_ || window_.IsOutOfSight()) {
    // Nothing to show: wait for the window system instead of drawing, but not for long, so that
    // the frame clock and the turn timers go on as they would on screen.
    WaitForEvent(100);
    pacer_.Restart();
    eventsDelivered_ = false;
    return;
  }
  // The renderer draws the damage of every frame drawn since the last present, those drawn for a
  // picture or a pick and never presented included: a frame that drew nothing leaves the back
  // buffer with the picture on screen, which a present would only have the display (a
  // compositor, an X server) show once more.
  if (renderer_ != nullptr && renderer_->HasFrame() &&
      renderer_->LastFrameStats().rectangles == 0) {
    WaitForNextFrame();
    return;
  }
  eventsDelivered_ = false;
  const double began = MonotonicSeconds();
  if (keepTested_ || renderer_ == nullptr || !renderer_->HasFrame()) {
    window_.Present();
  } else {
    PresentAndTestKeep();
  }
  if (renderer_ != nullptr) renderer_->Presented();
  if (presents_ == 0) StartupMark("first present");
  ++presents_;
  const double ended = MonotonicSeconds();
  if (watchStalls_) stall_.AfterPresent(began, ended);
  const double sleep = pacer_.AfterPresent(ended);
  if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void TSdlViewerBackend::WaitForNextFrame() {
  const TFramePacer::TIdleWait wait = pacer_.AfterIdleFrame(MonotonicSeconds(), eventsDelivered_);
  eventsDelivered_ = false;
  if (wait.seconds <= 0.0) return;
  if (wait.wakeable) {
    // SDL waits on the window system's connection and returns as soon as an event is there.
    WaitForEvent(static_cast<int>(std::ceil(wait.seconds * 1000.0)));
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(wait.seconds));
  }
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
  // The last frame drawn is an error box's, over which the player clicked: the scene is drawn
  // again (not presented) to pick in it.
  if (boxDrawnLast_) Render(viewer);
  if (renderer_ == nullptr || !renderer_->HasFrame() || boxDrawnLast_) {
    if (viewer.Camera == nullptr) return glm::vec3(0.0f, 0.0f, -1.0e30f);
    return UnprojectPixel(viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height),
                          viewer.Camera->ViewMatrix(), viewer.Width, viewer.Height, x, y, 1.0f);
  }
  window_.MakeCurrent();
  return renderer_->PixelToWorld(x, y);
}

bool TSdlViewerBackend::ShowError(const std::string& title, const std::string& text) {
  // SDL's box on X11 draws with Xlib alone; on Wayland it would need zenity.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The window stands from the scale's choice on, before the form is made and shown (a missing
  // skin is reported then); one the viewer hid shows nothing.
  if (!window_.IsOpen() || driver == nullptr ||
      (std::strcmp(driver, "wayland") != 0 && !errorBoxInWindowEverywhere_) ||
      (SDL_GetWindowFlags(window_.Window()) & SDL_WINDOW_HIDDEN) != 0) {
    return false;
  }
  // An error before the viewer opened (a missing skin) comes before the renderer is made.
  if (renderer_ == nullptr) {
    try {
      EnsureRenderer();
    } catch (...) {
      return false;
    }
  }
  if (boxFont_ == nullptr) {
    // The menu buttons' face and size: where the form's fonts load, so does this one.
    boxFont_ = std::make_unique<TGLWindowsBitmapFont>("MS Sans Serif", uiScale_.FontPx(19), false);
    const TFontRasteriser rasteriser;
    boxFontFailure_ = boxFont_->LoadUnreported(rasteriser);
  }
  if (!boxFontFailure_.empty()) return false;
  RunWindowErrorBox(window_, *renderer_, uiScale_, *boxFont_, title, text);
  boxDrawnLast_ = true;
  renderer_->Invalidate();
  pacer_.Restart();
  return true;
}

}  // namespace vantrel
