// Back buffer to PNG through glReadPixels and libpng.
#include "sdl/frame_capture.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel {

bool SaveBackBufferPng(int width, int height, const std::string& path, std::string& error) {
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
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // libpng's simplified API writes the whole picture in one call without longjmp, and reports
  // a failure in the image structure's message.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // OpenGL gives the bottom row first: a negative stride tells libpng the rows run upwards.
  const png_int_32 stride = -static_cast<png_int_32>(row);
  const int written = png_image_write_to_stdio(&image, file, 0, pixels.data(), stride, nullptr);
  bool saved = written != 0 && !PNG_IMAGE_FAILED(image);
  if (!saved) {
    error = image.message[0] != '\0' ? image.message : "the picture could not be written";
  }
  png_image_free(&image);
  // A full disk may show itself only when the last buffer is written out.
  if (std::fclose(file) != 0 && saved) {
    error = std::strerror(errno);
    saved = false;
  }
  return saved;
}

}  // namespace vantrel
