// Projection of a sea cell's centre through the scene's camera, and the table of all cells.
#include "scene/cell_pixels.h"

#include <cmath>

namespace vantrel {

// Projects a cell's centre from the sea's frame through the camera to window pixels; the table
// builder sets up a fresh scene and repeats this for 144 cells.
glm::ivec2 CellCentrePixel(const TFormScene& scene, int width, int height, int X, int Y) {
  const glm::vec4 world =
      scene.hff->AbsoluteMatrix() * glm::vec4(static_cast<float>(X), static_cast<float>(Y), 0, 1);
  const glm::vec4 clip =
      scene.GLCamera1->ProjectionMatrix(width, height) * scene.GLCamera1->ViewMatrix() * world;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // NDC runs from -1 to 1 with y upwards, hence the flip: on 640 x 480, (0, 0) gives pixel (320,
  // 240).
  return {static_cast<int>(std::floor((ndc.x + 1) * 0.5f * static_cast<float>(width))),
          static_cast<int>(std::floor((1 - ndc.y) * 0.5f * static_cast<float>(height)))};
}

void PrintCellPixels(int width, int height, std::FILE* out) {
  TFormScene scene;
  BuildFormScene(scene);
  for (int X = 0; X <= 11; ++X) {
    for (int Y = 0; Y <= 11; ++Y) {
      const glm::ivec2 p = CellCentrePixel(scene, width, height, X, Y);
      std::fprintf(out, "%d %d %d %d\n", X, Y, p.x, p.y);
    }
  }
}

}  // namespace vantrel
