// Back buffer to BMP through glReadPixels and SDL's BMP writer.
#include "sdl/frame_capture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

namespace vantrel {

bool SaveBackBufferBmp(int width, int height, const std::string& path, std::string& error) {
  if (width <= 0 || height <= 0 || SDL_GL_GetCurrentContext() == nullptr) {
    error = "no frame to save";
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "the frame could not be read back";
    return false;
  }
  // OpenGL gives the bottom row first; a picture starts at the top.
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                &pixels[static_cast<std::size_t>(height - 1 - y) * row], row);
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      flipped.data(), width, height, 24, static_cast<int>(row), SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr) {
    error = SDL_GetError();
    return false;
  }
  const bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
  if (!saved) error = SDL_GetError();
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace vantrel
