// The OpenGL 3.3 core backend of the renderer: uploads and draws the builder's draw data.
#pragma once

#include <glm/glm.hpp>
#include <memory>

namespace vantrel {

class TGLFullScreenViewer;

// What the last frame cost: tests and benchmarks read it.
struct TRenderStats {
  int DrawCalls = 0;
  int BufferUploads = 0;   // buffer objects whose content was sent to the GPU
  int TextureUploads = 0;  // pictures sent to the GPU
  int CubeInstances = 0;   // untextured cubes, node cubes included, drawn in one call
  int LineSegments = 0;
  int Flames = 0;
  int OverlayQuads = 0;
  long long DamagedPixels = 0;  // pixels drawn again (0: the last frame shown as it was)
};

// Draws the scene below viewer.SceneRoot through viewer.Camera from the draw data that
// TDrawDataBuilder makes of it: opaque 3-D objects, then the flames of the fire effects that
// drawn cubes carry, then head-up texts and controls over everything. Where the framebuffer
// keeps its picture from one frame to the next, only the rectangles where the picture changed
// are drawn again (colour and depth), so the depth under any pixel is always that of the whole
// scene. Needs a current OpenGL 3.3 core context from construction to destruction. Allocates
// nothing per frame once the scene has been drawn at its largest.
class TGLRenderer {
 public:
  // Builds shaders and static buffers; throws std::runtime_error when a shader does not build.
  TGLRenderer();
  ~TGLRenderer();
  TGLRenderer(const TGLRenderer&) = delete;
  TGLRenderer& operator=(const TGLRenderer&) = delete;

  // Draws a frame into the current draw framebuffer of framebufferWidth x framebufferHeight
  // pixels. The view is viewer.Width x viewer.Height pixels and sits in its top-left corner.
  void Render(const TGLFullScreenViewer& viewer, int framebufferWidth, int framebufferHeight);

  // Whether the framebuffer still holds the last frame drawn into it when the next one begins.
  // When it does not (the default), every frame is drawn whole.
  void SetKeepsFrame(bool keeps);
  // The next frame is drawn whole: the framebuffer's picture was lost or overwritten.
  void Invalidate();

  bool HasFrame() const;
  // The world point of the nearest surface drawn at view pixel (x, y) (from the top-left, y
  // down) of the last frame, read from the depth buffer of the current read framebuffer, which
  // must still hold that frame. Where nothing was drawn, or outside the view, the point on the
  // far plane along the pixel's ray.
  glm::vec3 PixelToWorld(int x, int y) const;

  const TRenderStats& LastFrameStats() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vantrel
