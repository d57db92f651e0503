// The OpenGL backend of the renderer, for desktop OpenGL 3.3 core and for OpenGL ES 3.0 (WebGL2):
// uploads and draws a frame's draw data.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/draw_data.h"
#include "gl/dialect.h"
#include "gl/program_binaries.h"

namespace vantrel {

// What the last frame cost: tests and benchmarks read it.
struct TRenderStats {
  int drawCalls = 0;       // every draw call, in every rectangle drawn
  int bufferUploads = 0;   // buffer objects whose content was sent to the GPU
  int textureUploads = 0;  // pictures and lit seas sent to the GPU
  int texturesHeld = 0;    // textures of pictures kept, after the frame's unused ones went
  int cubeInstances = 0;   // untextured cubes, node cubes included
  int lineSegments = 0;
  int flames = 0;
  int overlayQuads = 0;
  int rectangles = 0;           // rectangles drawn (0: the last frame shown as it was)
  long long damagedPixels = 0;  // pixels drawn again (0: the last frame shown as it was)
};

// When the renderer builds its shader programs: `all` at its construction; `asNeeded`, the
// overlays' program (every frame draws with it) at construction, each other one before the
// first frame that draws with it, and all those left in the first frame after a present (or at
// BuildPrograms). A start-up that shows only overlays (the menu) then compiles or loads one
// program before its first picture, and no later view waits for one. `asNeededFromFirstFrame`:
// as `asNeeded`, but the overlays' program is only issued at construction and waited for with
// the first frame, for a driver that builds programs beside its caller (a browser's GPU
// process); a driver that compiles within the calls would only store its binary later.
enum class TProgramBuild : std::uint8_t { all, asNeeded, asNeededFromFirstFrame };

// Draws a frame's draw data: opaque 3-D objects (seas, meshes, cubes), then the lines and the
// cubes at their nodes (depth-tested, but writing no depth, so that the depth under any pixel is
// that of the surfaces), then flames, then head-up texts and controls over everything. Where the
// framebuffer holds an earlier frame, only the rectangles where the picture changed since that
// frame are drawn again (colour and depth). Needs a current context from construction to
// destruction: desktop OpenGL 3.3 core or later, or, where compiled by emscripten, OpenGL ES 3.0
// (WebGL2). Allocates nothing per frame once the scene has been drawn at its largest.
class TGLRenderer {
 public:
  // Builds shaders (as `build` says) and static buffers; throws std::runtime_error when a shader
  // does not build, and so do Render and BuildPrograms for the programs they build. With a store
  // of program binaries (kept until every program is built), programs stored by an earlier run on
  // the same driver are loaded instead of compiled, and those compiled are stored. The dialect
  // chooses the shaders' GLSL and how a pick reads the depth (TGLDialect); compiled against
  // OpenGL ES, the renderer speaks es whatever is asked.
  explicit TGLRenderer(IProgramBinaries* binaries = nullptr, TGLDialect dialect = kNativeGLDialect,
                       TProgramBuild build = TProgramBuild::all);
  ~TGLRenderer();
  TGLRenderer(const TGLRenderer&) = delete;
  TGLRenderer& operator=(const TGLRenderer&) = delete;

  // How many presents of damage the renderer remembers: a framebuffer holding an older frame is
  // drawn whole.
  static constexpr int kMaxBufferAge = 4;

  // Draws the frame into the current draw framebuffer of framebufferWidth x framebufferHeight
  // pixels; the view is data.ViewWidth x data.ViewHeight pixels in its top-left corner.
  // bufferAge tells what the framebuffer holds, in presents, as the drivers' buffer age counts:
  // 0, nothing known (the frame is drawn whole); n, the frame shown by the present n presents
  // ago, or a frame drawn since into the same buffer (the damage of every frame drawn since that
  // present is drawn). A framebuffer that is never swapped (a framebuffer object) holds the last
  // frame drawn: age 1, with Presented() after every frame. So does a WebGL2 canvas made with
  // preserveDrawingBuffer: there, call Render(data, w, h, 1), then Presented() after each frame
  // that the browser composites.
  void Render(const TDrawData& data, int framebufferWidth, int framebufferHeight, int bufferAge);

  // The frame drawn last was presented. Frames drawn and never presented (a picture saved, a
  // depth read for a pick) count with the next present, so that the ages stay in step with the
  // driver's.
  void Presented();

  // The next frame is drawn whole: the framebuffer's picture was lost or overwritten.
  void Invalidate();

  // Builds every program not built yet, then lets the driver free its compiler (Render does so
  // itself after the first present). Does nothing once all are built.
  void BuildPrograms();
  // Whether every program is built.
  bool AllProgramsBuilt() const;

  bool HasFrame() const;
  // The world point of the nearest surface drawn at view pixel (x, y) (from the top-left, y
  // down) of the last frame. The desktop dialect reads it from the depth buffer of the current
  // read framebuffer, which must still hold that frame; the es dialect draws the last frame's
  // surfaces again at that pixel, into a depth texture of its own, so its draw data must still
  // be alive. Where nothing was drawn, or outside the view, the point on the far plane along the
  // pixel's ray.
  glm::vec3 PixelToWorld(int x, int y) const;

  const TRenderStats& LastFrameStats() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vantrel
