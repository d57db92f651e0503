// Writes the cell-centre pixels computed from the scene's camera and projection.
#include "app/cell_pixel_table.h"

#include "scene/cell_pixels.h"
#include "scene/form_scene.h"

namespace vantrel {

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
