// The --cell-pixels table: where the scene's camera shows each sea cell on a screen of a size.
#pragma once

#include <cstdio>

namespace vantrel {

// Builds the form's scene (no window, no OpenGL) and writes one line "X Y x y" per cell, X and Y
// from 0 to 11 (the playing area and its ring), x and y the pixel of the cell's centre on a
// width x height screen.
void PrintCellPixels(int width, int height, std::FILE* out);

}  // namespace vantrel
