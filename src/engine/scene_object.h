// Scene tree nodes: transforms, visibility, parent/child order and the kinds of object the form
// uses.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw_data.h"

namespace vantrel {

enum class TObjectKind : std::uint8_t {
  dummyCube,
  cube,
  frustum,
  heightField,
  lines,
  xyzGrid,
  lightSource,
  camera,
  spaceText,
  hudText,
  panel,
  button,
  label,
  particleFxRenderer,
};

// A node of the scene tree. Position, Direction, Up and Scale are given in the parent's frame;
// Direction is the local Z axis, Up the local Y axis and the local X axis is Up x Direction.
// The tree owns its nodes: children live as long as their parent.
class TGLBaseSceneObject {
 public:
  explicit TGLBaseSceneObject(TObjectKind kind, std::string name = {})
      : Name(std::move(name)), kind_(kind) {}
  virtual ~TGLBaseSceneObject() = default;
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  std::string Name;
  glm::vec3 Position{0.0f, 0.0f, 0.0f};
  glm::vec3 Direction{0.0f, 0.0f, 1.0f};
  glm::vec3 Up{0.0f, 1.0f, 0.0f};
  glm::vec3 Scale{1.0f, 1.0f, 1.0f};
  bool Visible = true;

  TObjectKind Kind() const { return kind_; }
  TGLBaseSceneObject* Parent() const { return parent_; }
  std::size_t Count() const { return children_.size(); }
  TGLBaseSceneObject* Child(std::size_t i) const { return children_[i].get(); }

  // Creates a new last child of type T (constructed from args) and returns it.
  template <class T, class... Args>
  T* AddNewChild(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }

  // Moves this object under another parent, keeping its Position values, which are then read
  // in the new parent's frame. It becomes the new parent's last child, also when the new
  // parent is the one it already has.
  void MoveTo(TGLBaseSceneObject* newParent);

  // This object's frame relative to its parent's, and relative to the world.
  glm::mat4 LocalMatrix() const;
  glm::mat4 AbsoluteMatrix() const;
  glm::vec3 AbsolutePosition() const;
  // Converts a world point into this object's own frame (the inverse of the full transform,
  // scale included).
  glm::vec3 AbsoluteToLocal(const glm::vec3& world) const;

 private:
  void Adopt(std::unique_ptr<TGLBaseSceneObject> child);
  std::unique_ptr<TGLBaseSceneObject> Detach(TGLBaseSceneObject* child);

  TObjectKind kind_;
  TGLBaseSceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<TGLBaseSceneObject>> children_;
};

// A grouping node that draws nothing itself.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  explicit TGLDummyCube(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::dummyCube, std::move(name)) {}
};

// A new picture id: never 0, never the same twice in a process.
std::uint64_t NewPictureId();

// A picture held in memory, rows from the top, RGBA unless its layout says otherwise. Its id
// stands for these pixels: it is handed out when the picture is made, and whoever changes the
// pixels of a picture that may have been drawn already calls Changed() for a new one. A
// renderer keeps the picture's texture under its id, so a picture made where a freed one lay is
// never taken for it, and a changed one is uploaded again. A copy is the same picture until
// either changes.
struct TGLImage {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::rgba;
  std::vector<std::uint8_t> Pixels;

  std::uint64_t Id() const { return id_; }
  void Changed() { id_ = NewPictureId(); }

 private:
  std::uint64_t id_ = NewPictureId();
};

// Diffuse colour and an optional decal texture (the texture's own colours, unlit).
struct TGLMaterial {
  glm::vec4 Diffuse{0.8f, 0.8f, 0.8f, 1.0f};
  std::shared_ptr<const TGLImage> Texture;
};

class TGLFireFXManager;

// A box centred on its position: width along X, height along Y, depth along Z.
class TGLCube : public TGLBaseSceneObject {
 public:
  explicit TGLCube(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::cube, std::move(name)) {}
  float CubeWidth = 1.0f;
  float CubeHeight = 1.0f;
  float CubeDepth = 1.0f;
  TGLMaterial Material;
  // When set, the particles of this fire effect are drawn whenever the cube is drawn.
  TGLFireFXManager* FireFX = nullptr;
};

// A truncated pyramid standing on its base at its own y = 0: base BaseWidth x BaseDepth,
// cut at Height of an imaginary pyramid ApexHeight high.
class TGLFrustrum : public TGLBaseSceneObject {
 public:
  explicit TGLFrustrum(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::frustum, std::move(name)) {}
  float BaseWidth = 2.0f;
  float BaseDepth = 1.0f;
  float ApexHeight = 2.0f;
  float Height = 0.5f;
  TGLMaterial Material;
};

struct TGLSamplingScale {
  float Min = 0.0f;
  float Max = 0.0f;
  float Step = 1.0f;
  float Origin = 0.0f;
};

struct TTexPoint {
  float S = 0.0f;
  float T = 0.0f;
};

using THeightFieldGetHeightEvent =
    std::function<void(float x, float y, float& z, glm::vec4& color, TTexPoint& texPoint)>;

// A surface over a grid of sample points of its own frame. It samples its OnGetHeight handler
// only when it builds its mesh: at the first drawing and after StructureChanged().
class TGLHeightField : public TGLBaseSceneObject {
 public:
  struct TVertex {
    glm::vec3 Position;
    glm::vec3 Normal;
    glm::vec4 Color;
  };

  explicit TGLHeightField(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::heightField, std::move(name)) {}

  TGLSamplingScale XSamplingScale;
  TGLSamplingScale YSamplingScale;
  bool TwoSided = true;
  TGLMaterial Material;
  THeightFieldGetHeightEvent OnGetHeight;

  // Asks for a rebuild at the next drawing.
  void StructureChanged() { meshValid_ = false; }
  bool MeshValid() const { return meshValid_; }
  // Samples every point through OnGetHeight if a rebuild was asked for. The vertex storage is
  // reused: after the first build no allocation happens here.
  void BuildMeshIfNeeded();

  // The sample coordinates along each axis, in single precision as the mesh uses them.
  static void SamplePoints(const TGLSamplingScale& scale, bool includeMax, std::vector<float>& out);

  // Rows of vertices, Y outer and X inner; ColumnCount() vertices per row.
  const std::vector<TVertex>& Vertices() const { return vertices_; }
  int ColumnCount() const { return columns_; }
  int RowCount() const { return rows_; }
  // Increases with every build, so that a reader of the vertices knows when to look again (a
  // rebuild often gives the same surface: the draw data's builder tells by its digest).
  std::uint32_t MeshVersion() const { return meshVersion_; }

 private:
  void ComputeNormals();

  bool meshValid_ = false;
  std::vector<float> xs_, ys_;
  std::vector<TVertex> vertices_;
  int columns_ = 0;
  int rows_ = 0;
  std::uint32_t meshVersion_ = 0;
};

// Straight segments through its nodes, with a small cube marking each node.
class TGLLines : public TGLBaseSceneObject {
 public:
  explicit TGLLines(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::lines, std::move(name)) {}
  std::vector<glm::vec3> Nodes;
  glm::vec4 LineColor{1.0f, 1.0f, 1.0f, 1.0f};
  float LineWidth = 1.0f;
  // Kept as the form's record; nothing reads it: lines are drawn as the backend draws them.
  bool AntiAliased = true;
  float NodeSize = 0.0f;  // 0 draws no node cubes
  glm::vec4 NodeColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Lines along its X axis at every Y sample and along its Y axis at every X sample.
class TGLXYZGrid : public TGLBaseSceneObject {
 public:
  explicit TGLXYZGrid(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::xyzGrid, std::move(name)) {}
  TGLSamplingScale XSamplingScale{0.0f, 10.0f, 1.0f, 0.0f};
  TGLSamplingScale YSamplingScale{0.0f, 10.0f, 1.0f, 0.0f};
  glm::vec4 LineColor{1.0f, 1.0f, 1.0f, 1.0f};
  float LineWidth = 1.0f;
  // Kept as the form's record; nothing reads it: lines are drawn as the backend draws them.
  bool AntiAliased = true;
};

// A positional light.
class TGLLightSource : public TGLBaseSceneObject {
 public:
  explicit TGLLightSource(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::lightSource, std::move(name)) {}
  glm::vec4 Ambient{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec4 Diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  // Specular and SpotCutOff are kept as the form's record; nothing reads them: the light has no
  // specular part and shines all round (a cut-off of 180 degrees).
  glm::vec4 Specular{0.0f, 0.0f, 0.0f, 1.0f};
  float SpotCutOff = 180.0f;
  float ConstAttenuation = 1.0f;
  float LinearAttenuation = 0.0f;
  float QuadraticAttenuation = 0.0f;
};

// A perspective camera looking from its position at its target's absolute position.
class TGLCamera : public TGLBaseSceneObject {
 public:
  explicit TGLCamera(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::camera, std::move(name)) {}
  TGLBaseSceneObject* TargetObject = nullptr;
  float FocalLength = 100.0f;
  float DepthOfView = 1000.0f;

  float NearPlane(int viewWidth, int viewHeight) const;
  glm::mat4 ProjectionMatrix(int viewWidth, int viewHeight) const;
  glm::mat4 ViewMatrix() const;
};

// A 3-D text object; it is kept for the scene's structure and draws nothing.
class TGLSpaceText : public TGLBaseSceneObject {
 public:
  explicit TGLSpaceText(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::spaceText, std::move(name)) {}
  std::string Text;
};

// Draws nothing; it only holds a place in the tree.
class TGLParticleFXRenderer : public TGLBaseSceneObject {
 public:
  explicit TGLParticleFXRenderer(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::particleFxRenderer, std::move(name)) {}
};

}  // namespace vantrel
