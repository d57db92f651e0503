// Projection of a sea cell's centre through the scene's camera.
#include "scene/cell_pixels.h"

#include <cmath>

namespace vantrel {

glm::ivec2 CellCentrePixel(const TFormScene& scene, int width, int height, int X, int Y) {
  const glm::vec4 world =
      scene.hff->AbsoluteMatrix() * glm::vec4(static_cast<float>(X), static_cast<float>(Y), 0, 1);
  const glm::vec4 clip =
      scene.GLCamera1->ProjectionMatrix(width, height) * scene.GLCamera1->ViewMatrix() * world;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {static_cast<int>(std::floor((ndc.x + 1) * 0.5f * static_cast<float>(width))),
          static_cast<int>(std::floor((1 - ndc.y) * 0.5f * static_cast<float>(height)))};
}

}  // namespace vantrel
