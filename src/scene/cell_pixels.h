// Where the centre of a sea cell appears on screen, through the scene's own camera, and the
// table of them that --cell-pixels prints.
#pragma once

#include <cstdio>
#include <glm/glm.hpp>

#include "scene/form_scene.h"

namespace vantrel {

// The pixel (from the top-left corner, y downwards) at which the camera of `scene` shows the
// centre of cell (X, Y) of the seas on a viewer of width x height pixels. Both seas share place,
// orientation and scale, so the answer holds for either.
glm::ivec2 CellCentrePixel(const TFormScene& scene, int width, int height, int X, int Y);

// Builds the form's scene (no window, no OpenGL) and writes one line "X Y x y" per cell, X and Y
// from 0 to 11 (the playing area and its ring), x and y the pixel of the cell's centre on a
// width x height screen.
void PrintCellPixels(int width, int height, std::FILE* out);

}  // namespace vantrel
