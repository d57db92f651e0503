// The renderer's uniform blocks as laid out in the buffer (std140), mirroring the blocks of the
// programs in shaders.h member for member, and the buffer that holds one frame's worth of them.
#pragma once

#include <cstddef>
#include <cstring>
#include <glm/glm.hpp>
#include <vector>

#include "gl/gl_api.h"

namespace vantrel::gl {

// Binding points: the frame's block, and the record of the draw being made.
constexpr GLuint kFrameBinding = 0;
constexpr GLuint kDrawBinding = 1;

struct TFrameBlock {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec4 eye{0.0f};
  glm::vec4 sceneAmbient{0.0f};
  glm::vec4 lightPosition{0.0f};  // w: 1 when the light is on
  glm::vec4 lightAmbient{0.0f};
  glm::vec4 lightDiffuse{0.0f};
  glm::vec4 attenuation{0.0f};
  glm::vec4 materialAmbient{0.0f};
  glm::vec2 viewport{1.0f};
  glm::vec2 padding{0.0f};
};
static_assert(offsetof(TFrameBlock, eye) == 192 && offsetof(TFrameBlock, viewport) == 304);

struct TLitDrawBlock {
  int textured = 0;  // 0: no texture; 1: a decal; 2: a decal of a coverage picture
  int padding[3] = {};
};

struct TSeaDrawBlock {
  glm::mat4 model{1.0f};
  glm::vec4 extent{0.0f};
  glm::vec2 origin{0.0f};
  glm::vec2 step{1.0f};
  glm::ivec2 samples{0};
  float height = 0.0f;
  float padding = 0.0f;
};
static_assert(offsetof(TSeaDrawBlock, origin) == 80 && offsetof(TSeaDrawBlock, samples) == 96 &&
              offsetof(TSeaDrawBlock, height) == 104);

struct TFlameDrawBlock {
  glm::vec4 innerColor{0.0f};
  glm::vec4 outerColor{0.0f};
  glm::vec3 base{0.0f};
  float time = 0.0f;
  glm::vec2 size{0.0f};
  float intensity = 0.0f;
  float padding = 0.0f;
};
static_assert(offsetof(TFlameDrawBlock, time) == 44 && offsetof(TFlameDrawBlock, size) == 48 &&
              offsetof(TFlameDrawBlock, intensity) == 56);

struct TOverlayDrawBlock {
  glm::vec2 textureSize{1.0f};
  int coverage = 0;
  int padding = 0;
};
static_assert(offsetof(TOverlayDrawBlock, coverage) == 8 && sizeof(TOverlayDrawBlock) == 16);

// One frame's blocks, gathered in memory, then sent in one upload before the frame draws:
// writing a buffer that queued draws still read would make the driver wait for them.
class TUniformArena {
 public:
  TUniformArena() = default;
  ~TUniformArena();
  TUniformArena(const TUniformArena&) = delete;
  TUniformArena& operator=(const TUniformArena&) = delete;

  // Creates the buffer and learns the offset alignment; needs a current context.
  void Create();
  // Starts a frame's blocks.
  void Clear() { bytes_.clear(); }
  // Appends a block; returns its offset in the buffer.
  template <typename T>
  std::size_t Add(const T& block) {
    const std::size_t offset = (bytes_.size() + alignment_ - 1) / alignment_ * alignment_;
    bytes_.resize(offset + sizeof(T));
    std::memcpy(bytes_.data() + offset, &block, sizeof(T));
    return offset;
  }
  // Sends the blocks to the buffer.
  void Upload();
  // Binds the block of `bytes` bytes at `offset` to a binding point.
  void Bind(GLuint binding, std::size_t offset, std::size_t bytes) const;

 private:
  GLuint id_ = 0;
  std::size_t alignment_ = 256;
  std::size_t capacity_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace vantrel::gl
