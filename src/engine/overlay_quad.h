// A textured, tinted screen-space rectangle: what texts and skinned controls are drawn from.
#pragma once

#include <glm/glm.hpp>

namespace vantrel {

// The texture coordinates of a quad cut from no picture: it shows its colour alone.
inline constexpr glm::vec2 kPlainUv{-1.0f, -1.0f};

// Corners in screen pixels (origin top-left, y down) and the matching texture coordinates
// in pixels of the picture they are cut from (kPlainUv for a plain quad).
struct TOverlayQuad {
  glm::vec2 p0;
  glm::vec2 p1;
  glm::vec2 uv0;
  glm::vec2 uv1;
  glm::vec4 color;
};

}  // namespace vantrel
