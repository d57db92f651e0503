// Plain draw data of one frame: everything the OpenGL backend draws, copied out of the scene into
// plain records, and where the picture changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/glm.hpp>
#include <vector>

#include "engine/overlay_quad.h"
#include "engine/picture.h"

namespace vantrel {

// The digest of the draw data (how things look, the arrays' contents), and of anything else a
// backend must tell apart by content: 64-bit FNV-1a over whole words, each folded by a shift.
class TDigest {
 public:
  TDigest& Add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      Mix(w);
    }
    if (i < bytes) {
      std::uint64_t w = 0;
      std::memcpy(&w, p + i, bytes - i);
      Mix(w);
    }
    return *this;
  }
  template <class T>
  TDigest& Of(const T& value) {
    return Add(&value, sizeof(T));
  }
  std::uint64_t Value() const { return h_; }

 private:
  void Mix(std::uint64_t w) {
    h_ ^= w;
    h_ *= 0x100000001B3ull;
    h_ ^= h_ >> 29;
  }
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// A rectangle of view pixels, origin top-left, y down, X1 and Y1 excluded.
struct TScreenRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool operator==(const TScreenRect&) const = default;
  bool Meets(const TScreenRect& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// The smallest rectangle holding both (an empty one adds nothing).
inline TScreenRect Union(const TScreenRect& a, const TScreenRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Damage rectangles closer than this many pixels are joined, and a list of them keeps at most
// this many (past that, all are joined into one).
inline constexpr int kDamageJoinDistance = 16;
inline constexpr std::size_t kMaxDamageRects = 8;

// Adds `r` to the damage `rects`, joined with every rectangle it comes within
// kDamageJoinDistance of until it meets none; when that makes more than kMaxDamageRects, they
// become the one rectangle holding them all. An empty rectangle adds nothing. Allocates nothing
// once `rects` has room for kMaxDamageRects + 1.
void AddDamageRect(std::vector<TScreenRect>& rects, TScreenRect r);

// An untextured cube drawn with all the others in one instanced call.
struct TCubeInstance {
  glm::mat4 model;
  glm::vec4 diffuse;
  float pull;  // fraction of its distance by which it is drawn nearer to the eye
};
static_assert(sizeof(TCubeInstance) == 84);

// A line segment `width` pixels wide, expanded on screen by the backend.
struct TSegment {
  glm::vec3 p0;
  float width;
  glm::vec3 p1;
  float pull;
  glm::vec4 color;
};
static_assert(sizeof(TSegment) == 48);

// Vertex of cubes and frustums: four per face, so that each face has its own normal and shows
// the whole picture once. A mesh is kMeshVertexCount of them, drawn with kMeshIndices.
struct TMeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};
static_assert(sizeof(TMeshVertex) == 32);
inline constexpr int kMeshFaceCount = 6;
inline constexpr int kMeshVertexCount = 4 * kMeshFaceCount;
inline constexpr int kMeshIndexCount = 6 * kMeshFaceCount;
// Two triangles per face, counter-clockwise seen from outside.
inline constexpr std::uint16_t kMeshIndices[kMeshIndexCount] = {
    0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,  8,  9,  10, 8,  10, 11,
    12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19, 20, 21, 22, 20, 22, 23};

// A picture to draw from. Its pixels stay where their owner keeps them while the frame is
// drawn. Id stands for the picture's pixels (TGLImage::Id): no other picture of the process has
// it, and the picture takes a new one whenever its pixels change.
struct TPictureRef {
  std::uint64_t id = 0;
  int width = 0, height = 0;
  TPixelLayout layout = TPixelLayout::rgba;
  const std::uint8_t* pixels = nullptr;
  bool opaque = true;  // every pixel has full alpha
};

// A textured cube or a frustum, drawn on its own: kMeshVertexCount vertices of
// TDrawData::meshVertices from `firstVertex`, as the one instance at the same index of
// TDrawData::meshInstances (its model matrix and diffuse colour), with a picture from
// TDrawData::pictures (-1: none). `rect` is where it lands on screen, so that a damaged
// rectangle it does not meet can skip it.
struct TMeshDraw {
  int firstVertex = 0;
  int picture = -1;
  TScreenRect rect;
};

// The one positional light: scene ambient plus this light's ambient and Lambert diffuse part,
// attenuated by (constant, linear, quadratic) of the distance, as LitColor says.
struct TLightRecord {
  bool on = false;
  glm::vec3 position{0.0f};
  glm::vec4 ambient{0.0f};
  glm::vec4 diffuse{0.0f};
  glm::vec3 attenuation{1.0f, 0.0f, 0.0f};
};

// The ambient reflectance of a material that sets only a diffuse colour: the cubes' and the
// frustums', as the fixed pipeline's default material has it. A sea's samples take their own
// colour as both their ambient and their diffuse reflectance (the colour mode of the surfaces).
// That is the whole difference between how a sea and a solid of the same colour are lit, and it
// lies in their materials: the light is the same.
inline constexpr glm::vec4 kDefaultMaterialAmbient{0.2f, 0.2f, 0.2f, 1.0f};

// How the light lights a surface: one rule for the seas, whose samples the builder lights, and
// for the solids, which a backend lights (the OpenGL backend's Shade in gl/shaders.h is this
// function in GLSL, term for term). The colour of a surface point lit like the fixed pipeline:
// the scene ambient times the material's ambient, plus, where the light is on, its ambient times
// the material's ambient and its Lambert diffuse part times the material's diffuse, both
// attenuated by 1 / (constant + linear d + quadratic d^2) at the distance d from the light; no
// specular. The channels are clamped to 0..1; the alpha is the diffuse's. `normal` has unit
// length.
inline glm::vec4 LitColor(const TLightRecord& light, const glm::vec4& sceneAmbient,
                          glm::vec3 normal, glm::vec3 point, const glm::vec4& ambient,
                          const glm::vec4& diffuse) {
  glm::vec3 c = glm::vec3(sceneAmbient) * glm::vec3(ambient);
  if (light.on) {
    const glm::vec3 toLight = light.position - point;
    const float d = glm::length(toLight);
    const float k =
        1.0f / std::max(light.attenuation.x + light.attenuation.y * d + light.attenuation.z * d * d,
                        1e-6f);
    const float lambert = std::max(glm::dot(normal, toLight / std::max(d, 1e-6f)), 0.0f);
    c += k * (glm::vec3(light.ambient) * glm::vec3(ambient) +
              lambert * glm::vec3(light.diffuse) * glm::vec3(diffuse));
  }
  return {glm::clamp(c, 0.0f, 1.0f), diffuse.a};
}

// A flat height field (a sea): the rectangle of its plane z = `height` in its own frame, spanned
// by its samples, coloured from the samples lit as the scene's light lights them. Between the
// samples the colours are interpolated over the triangles of the sample grid, each cell split
// along its diagonal from sample (i, j) to (i + 1, j + 1). The arrays are the builder's own
// copies, valid until its next build; `digest` changes whenever any of them does.
struct TSeaDraw {
  glm::mat4 model{1.0f};
  float height = 0.0f;
  int columns = 0, rows = 0;
  const float* xs = nullptr;  // `columns` sample coordinates along x, ascending
  const float* ys = nullptr;  // `rows` along y, ascending
  // `columns` x `rows` front colours (rows of y), then the back's: RGBA, 0 to 65535 each.
  const glm::u16vec4* lit = nullptr;
  bool twoSided = false;
  std::uint64_t digest = 0;
  TScreenRect rect;
};

// The flame of a fire effect: one camera-facing quad standing on `base` (world), `size` world
// units wide and high, shaded from the inner colour to the rim.
struct TFlameDraw {
  glm::vec3 base{0.0f};
  glm::vec2 size{0.0f};
  glm::vec4 innerColor{0.0f}, outerColor{0.0f};
  float time = 0.0f;       // seconds of the effect, for its flicker
  float intensity = 0.0f;  // 0..1, how strongly it burns
  TScreenRect rect;
};

// A run of overlay quads drawn from one picture of TDrawData::pictures (-1: plain quads only).
// `rect` bounds its quads on screen.
struct TOverlayBatch {
  int picture = -1;
  std::size_t firstQuad = 0;
  std::size_t quadCount = 0;
  bool blend = false;  // some pixel is not opaque
  TScreenRect rect;
};

// Everything one frame draws, in drawing order within each list: seas, meshes, instanced cubes,
// lines, node cubes, flames, then overlays over all. `damage` lists the rectangles of the view
// whose picture may differ from the last frame's; only they need drawing, and an empty list
// means the last frame can be shown again as it is. Nothing in it points into the scene.
struct TDrawData {
  int viewWidth = 1, viewHeight = 1;
  bool hasCamera = false;
  glm::mat4 projection{1.0f}, view{1.0f};
  glm::vec3 eye{0.0f};
  float focalPixels = 1.0f;
  glm::vec4 background{0.0f};
  glm::vec4 sceneAmbient{0.2f};
  TLightRecord light;

  std::vector<TPictureRef> pictures;
  std::vector<TMeshVertex> meshVertices;  // the unit cube first, then each frustum's
  std::vector<TSeaDraw> seas;
  std::vector<TMeshDraw> meshes;
  std::vector<TCubeInstance> meshInstances;  // one for each of meshes
  std::vector<TCubeInstance> cubes;
  std::vector<TSegment> segments;
  std::vector<TCubeInstance> nodeCubes;  // the cubes at the nodes of lines
  std::vector<TFlameDraw> flames;
  std::vector<TOverlayQuad> quads;
  std::vector<TOverlayBatch> batches;
  // Where the instanced lists land on screen, each the union of its members' rectangles.
  TScreenRect cubesRect, segmentsRect, nodeCubesRect;

  // Digests of the arrays that a backend keeps in buffers: an unchanged digest, an unchanged
  // array.
  std::uint64_t meshVerticesDigest = 0, meshInstancesDigest = 0, cubesDigest = 0,
                segmentsDigest = 0, nodeCubesDigest = 0, quadsDigest = 0;

  bool fullRedraw = true;
  std::vector<TScreenRect> damage;

  void Clear();
};

// The world point at the centre of pixel (x, y) of a width x height view (y down) at window
// depth `depth` (0 near plane, 1 far plane): how a depth pick goes back to the world.
glm::vec3 UnprojectPixel(const glm::mat4& projection, const glm::mat4& view, int width, int height,
                         int x, int y, float depth);

}  // namespace vantrel
