// The browser's viewer backend: a canvas filling the page, with a WebGL2 context and the
// renderer, its pointer and key events handed to the viewer as the desktop's are.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/input_events.h"
#include "engine/ui_scale.h"
#include "engine/viewer.h"

namespace vantrel {

class TGLRenderer;

// One input event as the page gave it, kept until the viewer takes the frame's events.
struct TPageEvent {
  enum class TKind : std::uint8_t { mouseDown, mouseUp, mouseMove, keyDown, keyUp };
  TKind kind = TKind::mouseMove;
  TMouseButton button = TMouseButton::mbLeft;
  TShiftState shift = 0;
  int x = 0;  // drawable pixels from the canvas's top-left corner
  int y = 0;
  int key = 0;  // engine/key_codes.h
  bool repeat = false;
};

// Draws into the page's <canvas id="canvas">, whose drawable follows the size it is laid out at in
// device pixels; a change of size reaches the viewer's OnResize. The context keeps its drawing
// buffer between frames (preserveDrawingBuffer), so that only the damage is drawn again, and a
// frame where nothing changed makes no GL call, so that the browser composites nothing. Opening
// throws std::runtime_error("This browser cannot show WebGL2 ...") where no context can be made.
// Events arrive between animation frames and are queued until the next frame's PumpEvents, so
// that picks see the frame drawn just before them.
// The browser may take the WebGL context away (webglcontextlost: the GPU process restarted, too
// many contexts, a driver reset). The loss is accepted so that the context can come back, the
// frames draw nothing and the clicks on the blank canvas are dropped; the game itself runs on.
// When the context is restored, the next frame makes a new renderer (its programs, buffers and
// textures made again from the draw data) and draws the whole picture again.
class TCanvasViewerBackend final : public IViewerBackend {
 public:
  TCanvasViewerBackend();
  ~TCanvasViewerBackend() override;
  TCanvasViewerBackend(const TCanvasViewerBackend&) = delete;
  TCanvasViewerBackend& operator=(const TCanvasViewerBackend&) = delete;

  // Of the scales the controls and texts can be drawn at (`offered`), the one nearest to the
  // page's devicePixelRatio (the smaller of two as near); scale 1 when none is offered.
  TUiScale UiScale(const std::vector<TUiScale>& offered) const;
  // Makes the WebGL2 context and the renderer, as the first Open would; throws where the
  // browser has no WebGL2. Made before the form, the renderer's first program is built by the
  // browser while the form is made.
  void MakeContext();

  void DesktopMode(int& width, int& height, int& bitsPerPixel) override;
  void Open(TGLFullScreenViewer& viewer) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Render(TGLFullScreenViewer& viewer) override;
  bool DrawsFrames() const override { return true; }
  void PumpEvents(TGLFullScreenViewer& viewer) override;
  void Present() override;
  glm::vec3 PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) override;

  // Called by the page's event callbacks.
  void Queue(const TPageEvent& event) { events_.push_back(event); }
  // While held, the page's events wait in their queue and reach the form, in their order, once
  // let go; the frames are drawn meanwhile.
  void HoldEvents(bool hold) { eventsHeld_ = hold; }
  bool EventsHeld() const { return eventsHeld_; }
  // The canvas's drawable pixels per CSS pixel, for pointer positions.
  double PixelsPerCssPixel() const { return pixelsPerCssPixel_; }
  // The page was laid out again: the canvas's size is taken at the next frame.
  void LayoutChanged() { layoutChanged_ = true; }
  // Whether the last Render drew anything (false: the canvas kept its picture, no GL call).
  bool DrewLastFrame() const { return drewLastFrame_; }
  // Called by the page's context events.
  void ContextLost();
  void ContextRestored() { restored_ = true; }

 private:
  // Sizes the canvas's drawable to its laid-out size in device pixels; true when that changed.
  bool FitCanvas();

  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  bool open_ = false;
  bool eventsHeld_ = false;
  bool layoutChanged_ = true;
  bool drewLastFrame_ = false;
  bool lost_ = false;
  bool restored_ = false;
  int width_ = 0;
  int height_ = 0;
  double pixelsPerCssPixel_ = 1.0;
  std::unique_ptr<TGLRenderer> renderer_;
  std::vector<TPageEvent> events_;
  std::vector<TPageEvent> delivering_;
};

}  // namespace vantrel
