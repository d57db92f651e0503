// A textured, tinted screen-space rectangle: what texts and skinned controls are drawn from.
#pragma once

#include <glm/glm.hpp>

namespace vantrel {

// The texture coordinates of a quad cut from no picture: it shows its colour alone.
inline constexpr glm::vec2 kPlainUv{-1.0f, -1.0f};

// Corners in screen pixels (origin top-left, y down) and the matching texture coordinates
// in pixels of the picture they are cut from (kPlainUv for a plain quad).
struct TOverlayQuad {
  glm::vec2 P0;
  glm::vec2 P1;
  glm::vec2 Uv0;
  glm::vec2 Uv1;
  glm::vec4 Color;
};

}  // namespace vantrel
