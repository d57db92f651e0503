// The buffer of a frame's uniform blocks.
#include "gl/uniform_blocks.h"

#include <algorithm>

#include "gl/buffers.h"

namespace vantrel::gl {

TUniformArena::~TUniformArena() {
  if (id_ != 0) glDeleteBuffers(1, &id_);
}

void TUniformArena::Create() {
  if (id_ == 0) glGenBuffers(1, &id_);
  GLint alignment = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  // A std140 block needs 16 bytes whatever the driver allows.
  alignment_ = std::max<std::size_t>(16, static_cast<std::size_t>(std::max(alignment, 1)));
}

void TUniformArena::Upload() {
  UploadGrowing(id_, bytes_.data(), bytes_.size(), capacity_);
}

void TUniformArena::Bind(GLuint binding, std::size_t offset, std::size_t bytes) const {
  glBindBufferRange(GL_UNIFORM_BUFFER, binding, id_, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(bytes));
}

}  // namespace vantrel::gl
