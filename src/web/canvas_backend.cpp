// The canvas, its WebGL2 context and the page's pointer and key events.
#include "web/canvas_backend.h"

#include <emscripten/html5.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/draw_data.h"
#include "gl/renderer.h"
#include "web/dom_keys.h"

namespace vantrel {
namespace {

constexpr const char* kCanvas = "#canvas";

// The menu's first picture waits for the overlays' program alone, which the browser builds
// while the form is made; the renderer builds the others once a picture is shown.
std::unique_ptr<TGLRenderer> NewRenderer() {
  return std::make_unique<TGLRenderer>(nullptr, kNativeGLDialect,
                                       TProgramBuild::asNeededFromFirstFrame);
}

TShiftState Modifiers(EM_BOOL shift, EM_BOOL alt, EM_BOOL ctrl) {
  TShiftState s = 0;
  if (shift) s |= ssShift;
  if (alt) s |= ssAlt;
  if (ctrl) s |= ssCtrl;
  return s;
}

// MouseEvent.buttons: 1 left, 2 right, 4 middle.
TShiftState HeldButtons(unsigned short buttons) {
  TShiftState s = 0;
  if ((buttons & 1u) != 0) s |= ssLeft;
  if ((buttons & 2u) != 0) s |= ssRight;
  if ((buttons & 4u) != 0) s |= ssMiddle;
  return s;
}

// MouseEvent.button: 0 left, 1 middle, 2 right.
bool ToMouseButton(unsigned short domButton, TMouseButton& button) {
  switch (domButton) {
    case 0:
      button = TMouseButton::mbLeft;
      return true;
    case 1:
      button = TMouseButton::mbMiddle;
      return true;
    case 2:
      button = TMouseButton::mbRight;
      return true;
    default:
      return false;
  }
}

int ToPixels(long cssPixels, double scale) {
  return static_cast<int>(std::floor(static_cast<double>(cssPixels) * scale));
}

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* e, void* user) {
  auto& backend = *static_cast<TCanvasViewerBackend*>(user);
  TPageEvent event;
  event.shift = Modifiers(e->shiftKey, e->altKey, e->ctrlKey) | HeldButtons(e->buttons);
  event.x = ToPixels(e->targetX, backend.PixelsPerCssPixel());
  event.y = ToPixels(e->targetY, backend.PixelsPerCssPixel());
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    event.kind = TPageEvent::TKind::mouseMove;
  } else {
    if (!ToMouseButton(e->button, event.button)) return EM_FALSE;
    event.kind = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? TPageEvent::TKind::mouseDown
                                                         : TPageEvent::TKind::mouseUp;
  }
  backend.Queue(event);
  return EM_TRUE;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* e, void* user) {
  auto& backend = *static_cast<TCanvasViewerBackend*>(user);
  const std::string_view name(e->key);
  // Full screen and the page's own keys (reload, developer tools) are the browser's business.
  if (name == "F11" || name == "F5" || name == "F12") return EM_FALSE;
  TPageEvent event;
  event.kind =
      eventType == EMSCRIPTEN_EVENT_KEYDOWN ? TPageEvent::TKind::keyDown : TPageEvent::TKind::keyUp;
  event.key = VirtualKeyOfDomKey(name);
  event.shift = Modifiers(e->shiftKey, e->altKey, e->ctrlKey);
  event.repeat = e->repeat != 0;
  backend.Queue(event);
  // Keys the game uses do not also scroll the page or move the focus; with Ctrl or Meta held they
  // stay the browser's (Ctrl+R reloads).
  return event.key != 0 && !e->ctrlKey && !e->metaKey ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnContextLost(int /*eventType*/, const void* /*reserved*/, void* user) {
  static_cast<TCanvasViewerBackend*>(user)->ContextLost();
  return EM_TRUE;  // default prevented: the browser may restore the context
}

EM_BOOL OnContextRestored(int /*eventType*/, const void* /*reserved*/, void* user) {
  static_cast<TCanvasViewerBackend*>(user)->ContextRestored();
  return EM_TRUE;
}

EM_BOOL OnResize(int /*eventType*/, const EmscriptenUiEvent* /*e*/, void* user) {
  static_cast<TCanvasViewerBackend*>(user)->LayoutChanged();
  return EM_FALSE;
}

}  // namespace

TCanvasViewerBackend::TCanvasViewerBackend() {
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(kCanvas, this, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(kCanvas, this, EM_TRUE, OnKey);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
  emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE, OnContextRestored);
  FitCanvas();
}

TCanvasViewerBackend::~TCanvasViewerBackend() {
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
  if (context_ > 0) {
    emscripten_webgl_make_context_current(context_);
    renderer_.reset();
    emscripten_webgl_destroy_context(context_);
  }
}

bool TCanvasViewerBackend::FitCanvas() {
  layoutChanged_ = false;
  double cssWidth = 0.0, cssHeight = 0.0;
  if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) !=
          EMSCRIPTEN_RESULT_SUCCESS ||
      cssWidth <= 0.0 || cssHeight <= 0.0) {
    return false;
  }
  const double ratio = emscripten_get_device_pixel_ratio();
  const int w = static_cast<int>(std::lround(cssWidth * ratio));
  const int h = static_cast<int>(std::lround(cssHeight * ratio));
  pixelsPerCssPixel_ = static_cast<double>(w) / cssWidth;
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  // A new size clears the drawing buffer.
  emscripten_set_canvas_element_size(kCanvas, w, h);
  if (renderer_ != nullptr) renderer_->Invalidate();
  return true;
}

TUiScale TCanvasViewerBackend::UiScale(const std::vector<TUiScale>& offered) const {
  const double ratio = emscripten_get_device_pixel_ratio();
  TUiScale best;
  double bestDistance = -1.0;
  for (const TUiScale scale : offered) {
    const double distance = std::abs(scale.Factor() - ratio);
    if (bestDistance < 0.0 || distance < bestDistance ||
        (distance == bestDistance && scale.Factor() < best.Factor())) {
      best = scale;
      bestDistance = distance;
    }
  }
  return best;
}

void TCanvasViewerBackend::DesktopMode(int& width, int& height, int& bitsPerPixel) {
  FitCanvas();
  width = width_;
  height = height_;
  bitsPerPixel = 32;
}

void TCanvasViewerBackend::Open(TGLFullScreenViewer& /*viewer*/) {
  MakeContext();
  open_ = true;
  renderer_->Invalidate();
  events_.clear();
}

void TCanvasViewerBackend::MakeContext() {
  if (context_ <= 0) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    // The renderer needs no extension; emscripten would otherwise enable every one the browser
    // offers, some of which cost SwiftShader 20 to 40 ms each before the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
      throw std::runtime_error(
          "This browser cannot show WebGL2, which the game draws with: turn on its hardware "
          "acceleration or WebGL, or play in another browser");
    }
    context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context_);
    renderer_ = NewRenderer();
  }
}

void TCanvasViewerBackend::Close() {
  open_ = false;
}

void TCanvasViewerBackend::ContextLost() {
  lost_ = true;
  restored_ = false;
  if (context_ <= 0) return;
  // Its objects went with the context: the calls that delete them do nothing now.
  emscripten_webgl_make_context_current(context_);
  renderer_.reset();
}

void TCanvasViewerBackend::Render(TGLFullScreenViewer& viewer) {
  drewLastFrame_ = false;
  if (lost_ && restored_ && context_ > 0) {
    lost_ = restored_ = false;
    emscripten_webgl_make_context_current(context_);
    renderer_ = NewRenderer();
  }
  if (!open_ || renderer_ == nullptr) return;
  if (layoutChanged_ && FitCanvas()) {
    viewer.Width = width_;
    viewer.Height = height_;
    if (viewer.OnResize) viewer.OnResize();
  }
  emscripten_webgl_make_context_current(context_);
  const TDrawData& data = viewer.BuildDrawData();
  // The drawing buffer is preserved: it holds the frame drawn last, whatever was presented.
  renderer_->Render(data, width_, height_, renderer_->HasFrame() ? 1 : 0);
  drewLastFrame_ = renderer_->LastFrameStats().rectangles > 0;
}

void TCanvasViewerBackend::PumpEvents(TGLFullScreenViewer& viewer) {
  if (eventsHeld_) return;
  delivering_.swap(events_);
  events_.clear();
  for (const TPageEvent& e : delivering_) {
    // A handler may switch the viewer off; the events after it have no form to go to.
    if (!open_) break;
    // Without a picture a click could only pick blindly.
    if (renderer_ == nullptr && e.kind != TPageEvent::TKind::keyDown &&
        e.kind != TPageEvent::TKind::keyUp) {
      continue;
    }
    switch (e.kind) {
      case TPageEvent::TKind::mouseDown:
        if (viewer.OnMouseDown) viewer.OnMouseDown(e.button, e.shift, e.x, e.y);
        break;
      case TPageEvent::TKind::mouseUp:
        if (viewer.OnMouseUp) viewer.OnMouseUp(e.button, e.shift, e.x, e.y);
        break;
      case TPageEvent::TKind::mouseMove:
        if (viewer.OnMouseMove) viewer.OnMouseMove(e.shift, e.x, e.y);
        break;
      case TPageEvent::TKind::keyDown:
        if (viewer.OnKeyDown) viewer.OnKeyDown(e.key, e.shift, e.repeat);
        break;
      case TPageEvent::TKind::keyUp:
        if (viewer.OnKeyUp) viewer.OnKeyUp(e.key, e.shift);
        break;
    }
  }
  delivering_.clear();
}

void TCanvasViewerBackend::Present() {
  // The browser shows the canvas once the animation frame's callback returns.
  if (open_ && renderer_ != nullptr && renderer_->HasFrame()) renderer_->Presented();
}

glm::vec3 TCanvasViewerBackend::PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) {
  if (renderer_ == nullptr || !renderer_->HasFrame()) {
    if (viewer.Camera == nullptr) return glm::vec3(0.0f, 0.0f, -1.0e30f);
    return UnprojectPixel(viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height),
                          viewer.Camera->ViewMatrix(), viewer.Width, viewer.Height, x, y, 1.0f);
  }
  emscripten_webgl_make_context_current(context_);
  return renderer_->PixelToWorld(x, y);
}

}  // namespace vantrel
