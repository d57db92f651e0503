// Plain draw data of one frame: what the OpenGL backend draws, and where the picture changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/overlay_quad.h"
#include "engine/scene_object.h"

namespace vantrel {

class TGLFireFXManager;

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

// A textured cube or a frustum, drawn on its own.
// Rect is where each lands on screen, so that a damaged rectangle it does not meet can skip it.
struct TMeshDraw {
  const TGLBaseSceneObject* Object;
  glm::mat4 Model;
  const TGLMaterial* Material;
  TScreenRect Rect;
};

struct THeightFieldDraw {
  const TGLHeightField* Field;
  glm::mat4 Model;
  TScreenRect Rect;
};

// The flame of a fire effect: one camera-facing quad standing on Base (world), Size world units
// wide and high, shaded from the inner colour to the rim.
struct TFlameDraw {
  const TGLFireFXManager* Fire;
  glm::vec3 Base;
  glm::vec2 Size;
  float Time;       // seconds of the effect, for its flicker
  float Intensity;  // 0..1, how much of the effect's particles are alive
  TScreenRect Rect;
};

// A run of overlay quads drawn from one picture (nullptr: plain quads only).
struct TOverlayBatch {
  const TGLImage* Texture;
  std::size_t FirstQuad;
  std::size_t QuadCount;
};

// Everything one frame draws, in drawing order within each list: height fields, meshes,
// instanced cubes, lines, flames, then overlays over all. Damage lists the rectangles of the
// view whose picture may differ from the last frame's; only they need drawing, and an empty
// list means the last frame can be shown again as it is.
struct TDrawData {
  int ViewWidth = 1, ViewHeight = 1;
  bool HasCamera = false;
  glm::mat4 Projection{1.0f}, View{1.0f};
  glm::vec3 Eye{0.0f};
  float FocalPixels = 1.0f;
  glm::vec4 Background{0.0f};
  glm::vec4 SceneAmbient{0.2f};
  const TGLLightSource* Light = nullptr;
  glm::vec3 LightPosition{0.0f};

  std::vector<THeightFieldDraw> HeightFields;
  std::vector<TMeshDraw> Meshes;
  std::vector<TCubeInstance> Cubes;
  std::vector<TSegment> Segments;
  std::vector<TFlameDraw> Flames;
  std::vector<TOverlayQuad> Quads;
  std::vector<TOverlayBatch> Batches;

  bool FullRedraw = true;
  std::vector<TScreenRect> Damage;

  void Clear();
};

}  // namespace vantrel
