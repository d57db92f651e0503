// The full-screen viewer: screen size, mouse and key events, frame rate and picking. The window
// and OpenGL live in a backend, so that the same viewer runs headless in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "base/clock.h"
#include "engine/draw_builder.h"
#include "engine/draw_data.h"
#include "engine/frame_rate.h"
#include "engine/input_events.h"
#include "engine/scene_object.h"

namespace vantrel {

class TGLFullScreenViewer;

// What the viewer needs of a window system. The SDL/OpenGL backend is the real one; tests
// supply their own.
class IViewerBackend {
 public:
  virtual ~IViewerBackend() = default;
  // The desktop's size in pixels and colour depth in bits per pixel.
  virtual void DesktopMode(int& width, int& height, int& bitsPerPixel) = 0;
  // Opens (or reopens at a new size) the full-screen window; throws std::runtime_error with a
  // message for the player on failure.
  virtual void Open(TGLFullScreenViewer& viewer) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Draws the viewer's scene into the back buffer (from viewer.BuildDrawData()).
  virtual void Render(TGLFullScreenViewer& viewer) = 0;
  // Whether frames are really drawn (the scene's pictures and fonts are then needed before
  // the first one); headless backends draw nothing.
  virtual bool DrawsFrames() const { return false; }
  // Delivers pending window events to the viewer's handlers.
  virtual void PumpEvents(TGLFullScreenViewer& viewer) = 0;
  virtual void Present() = 0;
  // The world point of the nearest surface drawn at pixel (x, y) of the last rendered frame;
  // where nothing was drawn, the point at the far end of the camera's depth of view.
  virtual glm::vec3 PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) = 0;
};

class TGLFullScreenViewer {
 public:
  TGLFullScreenViewer(IMonotonicClock& clock, std::unique_ptr<IViewerBackend> backend)
      : clock_(clock), backend_(std::move(backend)) {}

  int Width = 448;
  int Height = 333;
  int PixelDepth = 32;
  int RefreshRate = 0;
  TGLCamera* Camera = nullptr;
  TGLBaseSceneObject* SceneRoot = nullptr;
  glm::vec4 BackgroundColor{0.941f, 0.941f, 0.941f, 1.0f};  // button face
  glm::vec4 SceneAmbient{0.2f, 0.2f, 0.2f, 1.0f};

  std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseDown;
  std::function<void(TShiftState, int x, int y)> OnMouseMove;
  std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseUp;
  // Keys carry the codes of engine/key_codes.h. A key held down repeats its key-down event with
  // `repeat` set.
  std::function<void(int key, TShiftState, bool repeat)> OnKeyDown;
  std::function<void(int key, TShiftState)> OnKeyUp;
  // The window was asked to close (by the window system).
  std::function<void()> OnCloseRequest;
  // The window changed size (resized, or switched between window and full screen); Width and
  // Height already hold the new size.
  std::function<void()> OnResize;

  // Takes the desktop's width and height, and its depth when 8, 16 or 24 bits, else 32. While
  // the viewer is on, its window is reopened at the new size.
  void UseCurrentResolution();
  void Active(bool on);
  bool IsActive() const { return backend_ && backend_->IsOpen(); }

  // One drawn frame: render, deliver pending events (their picks see this frame), present.
  void RenderAndPump();
  glm::vec3 PixelToWorld(int x, int y);
  // Frames per second of the frame clock over the last second or so (TFrameRate).
  double FramesPerSecond() const;

  IViewerBackend* Backend() { return backend_.get(); }

  // The frame as it stands: the scene below SceneRoot through Camera, made into self-contained
  // draw data with the damage since the data built last. What a backend draws.
  const TDrawData& BuildDrawData() {
    builder_.Build(*this, drawData_);
    return drawData_;
  }
  const TDrawData& DrawData() const { return drawData_; }

 private:
  TDrawDataBuilder builder_;
  TDrawData drawData_;
  IMonotonicClock& clock_;
  std::unique_ptr<IViewerBackend> backend_;
  TFrameRate frameRate_;
};

}  // namespace vantrel
