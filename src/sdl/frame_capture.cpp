// Back buffer to PNG through glReadPixels and libpng, a band of rows at a time.
#include "sdl/frame_capture.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel {
namespace {

// Rows read back and compressed together: the whole frame would cost width x height x 3 bytes
// at the moment of the capture (6 MB at 1920x1080), a band a few hundred kilobytes at most.
constexpr int kBandRows = 32;

// Where libpng's failures leave their text.
struct TPngFailure {
  char message[160] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<TPngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes the frame to `file`, top row first, through `band` (kBandRows rows of `width` RGB
// pixels). libpng reports its failures by a long jump back into this function, so nothing here
// owns anything with a destructor. Returns false with `failure` set.
bool WriteFrame(std::FILE* file, int width, int height, unsigned char* band, TPngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  bool readBack = true;
  for (int top = 0; top < height && readBack; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    // OpenGL counts rows from the bottom: the band's lowest row comes first.
    glReadPixels(0, height - top - rows, width, rows, GL_RGB, GL_UNSIGNED_BYTE, band);
    readBack = glGetError() == GL_NO_ERROR;
    for (int r = rows - 1; r >= 0 && readBack; --r) {
      png_write_row(png, band + static_cast<std::size_t>(r) * rowBytes);
    }
  }
  if (!readBack) {
    std::snprintf(failure.message, sizeof failure.message, "the frame could not be read back");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SaveBackBufferPng(int width, int height, const std::string& path, std::string& error) {
  if (width <= 0 || height <= 0 || SDL_GL_GetCurrentContext() == nullptr) {
    error = "no frame to save";
    return false;
  }
  std::vector<unsigned char> band(static_cast<std::size_t>(width) * 3 * kBandRows);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  TPngFailure failure;
  bool saved = WriteFrame(file, width, height, band.data(), failure);
  if (!saved)
    error = failure.message[0] != '\0' ? failure.message : "the picture could not be written";
  // A full disk may show itself only when the last buffer is written out.
  if (std::fclose(file) != 0 && saved) {
    error = std::strerror(errno);
    saved = false;
  }
  // A picture cut short is no picture: leave none rather than a broken file.
  if (!saved) std::remove(path.c_str());
  return saved;
}

}  // namespace vantrel
