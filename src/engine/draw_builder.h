// The draw-data builder: walks a viewer's scene and produces the frame's plain draw data and the
// rectangles where the picture changed since the last frame. No OpenGL: tests run it headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw_data.h"
#include "engine/scene_object.h"

namespace vantrel {

class TGLFireFXManager;
class TGLFullScreenViewer;
class TGLWindowsBitmapFont;

class TDrawDataBuilder {
 public:
  // Fills `out` with the frame of viewer.SceneRoot through viewer.Camera, in tree order,
  // skipping hidden subtrees. Every drawn thing is noted with where it lands on screen and a
  // digest of how it looks; the damage is where things appeared, went or changed. The whole
  // view is damaged on the first frame, and when the camera, the light,
  // the ambient or background colour or the view's size changed. Allocates nothing once the
  // scene has been built at its largest.
  void Build(const TGLFullScreenViewer& viewer, TDrawData& out);

 private:
  // One drawn thing: which, where on screen, how it looks.
  struct TItem {
    std::uint64_t key;
    std::uint64_t digest;
    TScreenRect rect;
  };
  // What the builder keeps of a height field between frames: its samples' digest and bounds,
  // and its samples lit, redone only when the surface, its place or the light changes.
  struct TFieldDigest {
    const TGLHeightField* field = nullptr;
    std::uint32_t version = 0;
    std::uint64_t digest = 0;
    glm::vec3 min{0.0f}, max{0.0f};
    bool flat = true;
    std::vector<float> xs, ys;
    std::vector<glm::u16vec4> lit;
    std::uint64_t litKey = 0;
  };
  // Whether a picture has only opaque pixels, found once per picture id and kept while frames
  // draw it.
  struct TOpacity {
    std::uint64_t picture;
    bool opaque;
  };

  void Collect(TGLBaseSceneObject* object, const glm::mat4& parent);
  void CollectLines(const TGLLines& lines, const glm::mat4& m);
  void CollectGrid(const TGLXYZGrid& grid, const glm::mat4& m);
  void CollectOverlay(TGLBaseSceneObject* object);
  // A solid drawn on its own: its draw and, at the same index, its instance.
  void AddMesh(int firstVertex, const glm::mat4& model, const TGLMaterial& material,
               const TScreenRect& rect);
  void AddText(const TGLBaseSceneObject* owner, int sub, TGLWindowsBitmapFont* font,
               const std::string& text, glm::vec2 origin, glm::vec4 color);
  // The quads from firstQuad on, cut from texture (or plain), as one thing on screen: batched
  // and watched for change. AddBatch is false when it dropped them (a picture with no pixels).
  void AddOverlayRun(const TGLBaseSceneObject* owner, int sub, std::size_t firstQuad,
                     const TGLImage* texture);
  bool AddBatch(const TGLImage* texture, std::size_t firstQuad, const TScreenRect& rect);
  std::size_t FieldDigest(const TGLHeightField& field);
  void LightSeas();
  int Picture(const TGLImage* image);
  bool Opaque(const TGLImage& image);

  TScreenRect ProjectBox(const glm::mat4& model, glm::vec3 min, glm::vec3 max, float padPixels);
  TScreenRect ProjectPoints(const glm::vec3* points, int count, float padPixels);
  TScreenRect FullView() const { return {0, 0, out_->viewWidth, out_->viewHeight}; }
  void ComputeDamage(std::uint64_t globalDigest);

  TDrawData* out_ = nullptr;
  glm::mat4 viewProjection_{1.0f};
  std::vector<TItem> items_, previous_;
  std::vector<TFieldDigest> fields_;
  std::vector<std::size_t> seaFields_;  // index in fields_ of each of this frame's seas
  std::vector<TOpacity> opacities_;
  std::vector<const TGLFireFXManager*> flameSources_;  // one flame per effect
  std::vector<const TGLImage*> pictureImages_;         // the image of each of this frame's pictures
  std::vector<float> gridXs_, gridYs_;
  std::uint64_t previousGlobal_ = 0;
  bool valid_ = false;
};

}  // namespace vantrel
