// Buffer objects that grow and are uploaded only when their content changed.
#include "gl/buffers.h"

namespace vantrel::gl {

void UploadGrowing(GLuint id, const void* data, std::size_t bytes, std::size_t& capacity) {
  glBindBuffer(GL_ARRAY_BUFFER, id);
  if (bytes > capacity) {
    // Room for some growth, so that a slowly growing content does not reallocate every frame.
    capacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  }
}

TDigestedBuffer::~TDigestedBuffer() {
  if (id_ != 0) glDeleteBuffers(1, &id_);
}

void TDigestedBuffer::Create() {
  if (id_ == 0) glGenBuffers(1, &id_);
}

bool TDigestedBuffer::Update(const void* data, std::size_t bytes, std::uint64_t digest) {
  if (valid_ && digest == digest_) return false;
  UploadGrowing(id_, data, bytes, capacity_);
  digest_ = digest;
  valid_ = true;
  return true;
}

}  // namespace vantrel::gl
