// The real viewer backend: an SDL window, full screen or not, with an OpenGL core context and the
// renderer; presents paced to the display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui_scale.h"
#include "engine/viewer.h"
#include "sdl/frame_pacer.h"
#include "sdl/present_stall.h"
#include "sdl/window.h"
#include "sdl/window_error_box.h"

namespace vantrel {

class TGLRenderer;
class TGLWindowsBitmapFont;
class IProgramBinaries;

// Which driver extension tells the age of the window's back buffer (`probe`: none does; the first
// frame shown tells whether it keeps its picture).
enum class TBufferAgeSource : std::uint8_t { probe, glx, egl };

// Opens a borderless window over the whole desktop at its current mode (the display mode is
// never changed) and draws the viewer's scene into it with TGLRenderer. Only SDL's video
// subsystem is started, on first use. The shipped program refuses SDL's "offscreen" and
// "dummy" video drivers, which SDL may fall back to silently when no X server is reachable:
// without a display it throws std::runtime_error("Cannot open a display: ..."). On a Wayland
// session the window is native; where the compositor cannot start SDL's video or give the window
// its context, the session's X server is tried (VideoDriversToTry). With VANTREL_LOG_VIDEO_DRIVER
// set, the driver the window got is named on standard error.
// The window and its OpenGL context are made once: switching the viewer off hides the window
// and switching it on again shows it with the same context, textures and picture; opening it
// again at the size it has changes nothing.
// Presents are paced to the display's refresh rate where the retrace wait does not hold them
// back (TFramePacer), unless VANTREL_UNPACED=1 is in the environment (the benchmarks measure
// frames back to back). A frame whose picture did not change (the renderer drew no rectangle: the
// back buffer holds the picture on screen) is not presented: it waits for the next frame's time
// on the pacer's beat, or for an event, so that the compositor or X server has nothing to show
// again and the game reacts to input at once. A minimised or hidden window draws nothing: its
// frames wait for an event instead, a tenth of a second at most, so that the game's clock keeps
// running. On Wayland, which says nothing of minimised windows, stalled presents tell it
// (TPresentStall). F11 switches between window and full screen; a change of size reaches the
// viewer's OnResize.
// While its window is shown on Wayland, it is the process's error box (IWindowErrorBox): the
// player's errors are drawn in the window (RunWindowErrorBox) at the scale chosen by UiScale, with
// a font of its own made at the first error. On X11 SDL's own box is shown instead (it needs no
// other program there).
class TSdlViewerBackend final : public IViewerBackend, public IWindowErrorBox {
 public:
  // allowOffscreenDriver: accept the offscreen driver (in-process render tests and benchmarks).
  // glMajor.glMinor: the core profile version asked for.
  explicit TSdlViewerBackend(bool allowOffscreenDriver = false, int glMajor = 3, int glMinor = 3);
  // How the window is to be opened; before the first Open.
  void SetWindowChoice(const TWindowChoice& choice) { choice_ = choice; }
  // Keeps the renderer's compiled shader programs in `folder` (TProgramBinaryFiles), so that
  // later starts load them instead of compiling; before the first Open. Without it every start
  // compiles.
  void SetProgramBinaryFolder(std::string folder);
  TFramePacer& Pacer() { return pacer_; }
  // Starts the window system's video, as the first UiScale or Open would; throws as Open does.
  void StartVideo() { EnsureVideo(); }
  // The scale for the controls and texts: `asked` (the command line's) where given, else the
  // desktop's (ChooseUiScale). Opens the window, which the viewer takes over at Open, to see
  // how many pixels its drawable has; throws as Open does.
  TUiScale UiScale(std::optional<TUiScale> asked);
  ~TSdlViewerBackend() override;
  TSdlViewerBackend(const TSdlViewerBackend&) = delete;
  TSdlViewerBackend& operator=(const TSdlViewerBackend&) = delete;

  void DesktopMode(int& width, int& height, int& bitsPerPixel) override;
  void Open(TGLFullScreenViewer& viewer) override;
  void Close() override;
  bool IsOpen() const override { return shown_; }
  void Render(TGLFullScreenViewer& viewer) override;
  bool DrawsFrames() const override { return true; }
  void PumpEvents(TGLFullScreenViewer& viewer) override;
  void Present() override;
  glm::vec3 PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) override;
  bool ShowError(const std::string& title, const std::string& text) override;
  // Errors drawn in the window on every driver, X11's and the offscreen one's too (tests).
  void SetErrorBoxInWindowEverywhere(bool on) { errorBoxInWindowEverywhere_ = on; }

  // The renderer while the window is open (tests read its frame statistics), else nullptr.
  TGLRenderer* Renderer() { return renderer_.get(); }
  // The size of the window's drawable in pixels (0 x 0 while closed).
  void DrawableSize(int& width, int& height) const;
  // The window and its context (tests and benchmarks draw into it directly).
  const TGLWindow& Window() const { return window_; }
  // Whether the window's back buffer was found to keep its picture across the present of the
  // first frame, so that only the changed parts of later frames are drawn where the driver does
  // not tell the buffer's age. False until that first present.
  bool KeepsFrame() const { return keepsFrame_; }
  // The age of the back buffer's picture for the next frame, in frames (0: nothing kept): the
  // driver's where it tells it, else from the first present.
  int BufferAge() const;
  // Where the back buffer's age is read from instead of the driver: a test that draws into a
  // swap chain of its own, of framebuffer objects, whose ages it knows.
  void SetBufferAgeSource(std::function<int()> age) {
    ageOverride_ = std::move(age);
    keepTested_ = true;
  }
  TBufferAgeSource AgeSource() const { return ageSource_; }
  // The frames really presented since the backend was made: a frame that drew nothing (the
  // picture on screen is the scene as it stands) is not.
  std::int64_t Presents() const { return presents_; }

 private:
  bool allowOffscreenDriver_;
  int glMajor_;
  int glMinor_;
  // Starts SDL's video with the first driver of drivers_ that starts.
  void EnsureVideo();
  // After a failure with the current driver: stops the video, says so on standard error and
  // moves on to the next driver to try; false where there is none.
  bool TakeNextDriver(const std::runtime_error& failure);
  // The window and its context, on the first driver that gives both.
  void OpenWindow();
  // Opens the window unless it is open.
  void EnsureWindow();
  // Makes the renderer unless it is made; the window must be open.
  void EnsureRenderer();
  // A pointer position from the window's units into the drawable's pixels.
  void ToPixels(int& x, int& y) const;

  // The display's refresh rate, for the pacer and the watch on stalled presents.
  void TakeRefreshRate();
  // The window's size in its units, for ToPixels (with the drawable's, which TakeWindowSize
  // asks for): asked of SDL when the window is shown, switched to or from full screen or moved
  // to another display; a change of size brings the units with its event.
  void MeasureWindowUnits();
  // The drawable's size (asked of SDL) to the viewer, with OnResize where it changed; the next
  // frame is drawn whole.
  void TakeWindowSize(TGLFullScreenViewer& viewer);
  void PresentAndTestKeep();
  // After a frame that drew nothing and is not presented: waits for the next frame's time on the
  // pacer's beat, or for an event where the pacer allows it.
  void WaitForNextFrame();

  bool videoStarted_ = false;
  std::vector<const char*> drivers_;  // VideoDriversToTry()
  std::size_t driver_ = 0;            // the one in use or next tried
  TWindowChoice choice_;
  TFramePacer pacer_;
  TGLWindow window_;
  bool shown_ = false;
  // On Wayland only: whether the window is out of sight, from its presents.
  bool watchStalls_ = false;
  TPresentStall stall_;
  bool frameSkipped_ = false;     // by the last Render, for the Present that follows it
  bool eventsDelivered_ = false;  // by PumpEvents since the last Present
  std::int64_t presents_ = 0;
  bool keepsFrame_ = false;
  bool keepTested_ = false;
  TBufferAgeSource ageSource_ = TBufferAgeSource::probe;
  std::function<int()> ageOverride_;
  std::unique_ptr<IProgramBinaries> programBinaries_;
  std::unique_ptr<TGLRenderer> renderer_;
  std::uint32_t heldButtons_ = 0;  // ssLeft | ssRight | ssMiddle, as the events report them
  glm::ivec2 windowUnits_{0};      // MeasureWindowUnits
  glm::ivec2 drawablePixels_{0};   // TakeWindowSize
  TUiScale uiScale_;               // as UiScale chose it
  std::unique_ptr<TGLWindowsBitmapFont> boxFont_;
  std::string boxFontFailure_;  // why the error box's font could not be made
  bool errorBoxInWindowEverywhere_ = false;
  bool boxDrawnLast_ = false;  // an error box was drawn after the last frame of the scene
};

}  // namespace vantrel
