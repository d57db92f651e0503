// Buffer objects of the renderer: uploads that grow the storage only when needed, and buffers
// uploaded only when the draw data says their content changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gl/gl_api.h"

namespace vantrel::gl {

// A buffer object that knows the digest of what it last received, so that it is uploaded only
// when the draw data says its content changed. Its storage grows when needed and never
// shrinks: after the first frames an update does not reallocate on the GPU.
class TDigestedBuffer {
 public:
  TDigestedBuffer() = default;
  ~TDigestedBuffer();
  TDigestedBuffer(const TDigestedBuffer&) = delete;
  TDigestedBuffer& operator=(const TDigestedBuffer&) = delete;

  // Creates the buffer object; needs a current context.
  void Create();
  GLuint Id() const { return id_; }
  // Uploads `bytes` bytes from data unless `digest` is that of the last upload. True when
  // uploaded.
  bool Update(const void* data, std::size_t bytes, std::uint64_t digest);

 private:
  GLuint id_ = 0;
  std::size_t capacity_ = 0;
  bool valid_ = false;
  std::uint64_t digest_ = 0;
};

// Uploads `bytes` bytes into buffer `id`, reallocating its storage only when `capacity` is too
// small (and then updating capacity).
void UploadGrowing(GLuint id, const void* data, std::size_t bytes, std::size_t& capacity);

}  // namespace vantrel::gl
