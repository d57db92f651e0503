// Where the centre of a sea cell appears on screen, through the scene's own camera.
#pragma once

#include <glm/glm.hpp>

#include "scene/form_scene.h"

namespace vantrel {

// The pixel (from the top-left corner, y downwards) at which the camera of `scene` shows the
// centre of cell (X, Y) of the seas on a viewer of width x height pixels. Both seas share place,
// orientation and scale, so the answer holds for either.
glm::ivec2 CellCentrePixel(const TFormScene& scene, int width, int height, int X, int Y);

}  // namespace vantrel
