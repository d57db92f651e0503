// Saving the picture of the current OpenGL frame to a file.
#pragma once

#include <string>

namespace vantrel {

// Reads the back buffer of the current OpenGL context's default framebuffer (width x height
// pixels, drawn but not yet presented) and writes it to `path` as an 8-bit RGB PNG picture, top
// row first as on screen. The picture is written to a new file in the same folder and renamed
// over `path`: whatever had that name (an older picture, a link, a pipe) is replaced, never
// written through. Returns false, with `error` set, when the picture cannot be read or written;
// `path` is then left as it was.
bool SaveBackBufferPng(int width, int height, const std::string& path, std::string& error);

}  // namespace vantrel
