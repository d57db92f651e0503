// Back buffer to PNG through glReadPixels and libpng, a band of rows at a time, into a new file
// that replaces the old picture in one step.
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

#include "base/file_layer.h"
#include "base/whole_file.h"

namespace vantrel {
namespace {

// Rows read back and compressed together: the whole frame would cost width x height x 3 bytes
// at the moment of the capture (6 MB at 1920x1080), a band a few hundred kilobytes at most.
constexpr int kBandRows = 32;

// Where libpng's failures leave their text, and the file it writes to.
struct TPngFailure {
  char message[160] = "";
  int fd = -1;
  int writeError = 0;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<TPngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's output, straight to the open temporary file; a failed write ends the picture.
void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* failure = static_cast<TPngFailure*>(png_get_io_ptr(png));
  if (!WriteAll(PosixFileLayer(), failure->fd,
                std::string_view(reinterpret_cast<const char*>(data), size))) {
    failure->writeError = errno;
    png_error(png, std::strerror(errno));
  }
}

// Every write goes out at once: the file is flushed to disk before it takes the picture's name.
void OnPngFlush(png_structp) {}

// Writes the frame to `failure.fd`, top row first, through `band` (kBandRows rows of `width` RGB
// pixels). libpng reports its failures by a long jump back into this function, so nothing here
// owns anything with a destructor. Returns false with `failure` set.
bool WriteFrame(int width, int height, unsigned char* band, TPngFailure& failure) {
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
  png_set_write_fn(png, &failure, OnPngWrite, OnPngFlush);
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
  // A new file renamed over the old name: a link of that name is replaced, not written through,
  // and a pipe is never opened. A picture cut short never takes the name.
  TPngFailure failure;
  const TFileStatus status = ReplaceFileWith(PosixFileLayer(), path, [&](int fd) {
    failure.fd = fd;
    if (WriteFrame(width, height, band.data(), failure)) return true;
    errno = failure.writeError != 0 ? failure.writeError : EIO;
    return false;
  });
  const bool saved = status == TFileStatus::ok;
  if (!saved) {
    error = failure.message[0] != '\0' ? failure.message : std::strerror(errno);
  }
  return saved;
}

}  // namespace vantrel
