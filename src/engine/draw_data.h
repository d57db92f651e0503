// Plain draw data of one frame: everything the OpenGL backend draws, copied out of the scene into
// plain records, and where the picture changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/overlay_quad.h"

namespace vantrel {

// A rectangle of view pixels, origin top-left, y down, X1 and Y1 excluded.
struct TScreenRect {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(X1 - X0) * (Y1 - Y0); }
  bool operator==(const TScreenRect&) const = default;
  bool Meets(const TScreenRect& o) const {
    return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1;
  }
};

// An untextured cube drawn with all the others in one instanced call.
struct TCubeInstance {
  glm::mat4 Model;
  glm::vec4 Diffuse;
  float Pull;  // fraction of its distance by which it is drawn nearer to the eye
};
static_assert(sizeof(TCubeInstance) == 84);

// A line segment of Width pixels, expanded on screen by the backend.
struct TSegment {
  glm::vec3 P0;
  float Width;
  glm::vec3 P1;
  float Pull;
  glm::vec4 Color;
};
static_assert(sizeof(TSegment) == 48);

// Vertex of cubes and frustums: four per face, so that each face has its own normal and shows
// the whole picture once. A mesh is kMeshVertexCount of them, drawn with kMeshIndices.
struct TMeshVertex {
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 Uv;
};
static_assert(sizeof(TMeshVertex) == 32);
inline constexpr int kMeshFaceCount = 6;
inline constexpr int kMeshVertexCount = 4 * kMeshFaceCount;
inline constexpr int kMeshIndexCount = 6 * kMeshFaceCount;
// Two triangles per face, counter-clockwise seen from outside.
inline constexpr std::uint16_t kMeshIndices[kMeshIndexCount] = {
    0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,  8,  9,  10, 8,  10, 11,
    12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23};

// A picture to draw from. Its pixels (RGBA, rows from the top) stay where their owner keeps
// them while the frame is drawn; Id tells one picture from another, and Version changes
// whenever the pixels do.
struct TPictureRef {
  std::uint64_t Id = 0;
  std::uint32_t Version = 0;
  int Width = 0, Height = 0;
  const std::uint8_t* Rgba = nullptr;
  bool Opaque = true;  // every pixel has full alpha
};

// A textured cube or a frustum, drawn on its own: kMeshVertexCount vertices of
// TDrawData::MeshVertices from FirstVertex, a picture from TDrawData::Pictures (-1: none).
// Rect is where it lands on screen, so that a damaged rectangle it does not meet can skip it.
struct TMeshDraw {
  glm::mat4 Model;
  glm::vec4 Diffuse;
  int FirstVertex = 0;
  int Picture = -1;
  TScreenRect Rect;
};

// The one positional light: scene ambient plus this light's ambient and Lambert diffuse part,
// attenuated by (constant, linear, quadratic) of the distance.
struct TLightRecord {
  bool On = false;
  glm::vec3 Position{0.0f};
  glm::vec4 Ambient{0.0f};
  glm::vec4 Diffuse{0.0f};
  glm::vec3 Attenuation{1.0f, 0.0f, 0.0f};
};

// A flat height field (a sea): the rectangle of its plane z = Height in its own frame, spanned
// by its samples, coloured from the samples lit as the scene's light lights them. Between the
// samples the colours are interpolated over the triangles of the sample grid, each cell split
// along its diagonal from sample (i, j) to (i + 1, j + 1). The arrays are the builder's own
// copies, valid until its next build; Digest changes whenever any of them does.
struct TSeaDraw {
  glm::mat4 Model{1.0f};
  float Height = 0.0f;
  int Columns = 0, Rows = 0;
  const float* Xs = nullptr;       // Columns sample coordinates along x, ascending
  const float* Ys = nullptr;       // Rows along y, ascending
  const glm::vec4* Lit = nullptr;  // Columns x Rows front colours (rows of y), then the back's
  bool TwoSided = false;
  std::uint64_t Digest = 0;
  TScreenRect Rect;
};

// The flame of a fire effect: one camera-facing quad standing on Base (world), Size world units
// wide and high, shaded from the inner colour to the rim.
struct TFlameDraw {
  glm::vec3 Base{0.0f};
  glm::vec2 Size{0.0f};
  glm::vec4 InnerColor{0.0f}, OuterColor{0.0f};
  float Time = 0.0f;       // seconds of the effect, for its flicker
  float Intensity = 0.0f;  // 0..1, how strongly it burns
  TScreenRect Rect;
};

// A run of overlay quads drawn from one picture of TDrawData::Pictures (-1: plain quads only).
struct TOverlayBatch {
  int Picture = -1;
  std::size_t FirstQuad = 0;
  std::size_t QuadCount = 0;
  bool Blend = false;  // some pixel is not opaque
};

// Everything one frame draws, in drawing order within each list: seas, meshes, instanced cubes,
// lines, node cubes, flames, then overlays over all. Damage lists the rectangles of the view
// whose picture may differ from the last frame's; only they need drawing, and an empty list
// means the last frame can be shown again as it is. Nothing in it points into the scene.
struct TDrawData {
  int ViewWidth = 1, ViewHeight = 1;
  bool HasCamera = false;
  glm::mat4 Projection{1.0f}, View{1.0f};
  glm::vec3 Eye{0.0f};
  float FocalPixels = 1.0f;
  glm::vec4 Background{0.0f};
  glm::vec4 SceneAmbient{0.2f};
  TLightRecord Light;

  std::vector<TPictureRef> Pictures;
  std::vector<TMeshVertex> MeshVertices;  // the unit cube first, then each frustum's
  std::vector<TSeaDraw> Seas;
  std::vector<TMeshDraw> Meshes;
  std::vector<TCubeInstance> Cubes;
  std::vector<TSegment> Segments;
  std::vector<TCubeInstance> NodeCubes;  // the cubes at the nodes of lines
  std::vector<TFlameDraw> Flames;
  std::vector<TOverlayQuad> Quads;
  std::vector<TOverlayBatch> Batches;

  // Digests of the arrays that a backend keeps in buffers: an unchanged digest, an unchanged
  // array.
  std::uint64_t MeshVerticesDigest = 0, CubesDigest = 0, SegmentsDigest = 0, NodeCubesDigest = 0,
                QuadsDigest = 0;

  bool FullRedraw = true;
  std::vector<TScreenRect> Damage;

  void Clear();
};

// The world point at the centre of pixel (x, y) of a width x height view (y down) at window
// depth `depth` (0 near plane, 1 far plane): how a depth pick goes back to the world.
glm::vec3 UnprojectPixel(const glm::mat4& projection, const glm::mat4& view, int width, int height,
                         int x, int y, float depth);

}  // namespace vantrel
