// The depth under one pixel, drawn into a depth texture and read back packed into colour.
#include "gl/packed_depth.h"

#include <cstdint>
#include <cstring>

#include "gl/programs.h"
#include "gl/shaders.h"

namespace vantrel::gl {

// Create sets program_ before it generates any other object, so 0 here means there is nothing to
// delete.
TPackedDepth::~TPackedDepth() {
  if (program_ == 0) return;
  glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vao_);
  const GLuint fbos[] = {depthFbo_, packFbo_};
  glDeleteFramebuffers(2, fbos);
  glDeleteTextures(1, &depthTexture_);
  glDeleteRenderbuffers(1, &packColor_);
}

void TPackedDepth::Create() {
  // Built first because it may throw: program_ then stays 0, and the next Begin tries again.
  program_ = BuildProgram("depth pack", kDepthPackVertexShader, kDepthPackFragmentShader, "",
                          nullptr, dialect_);
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uDepth"), 0);
  pixelLocation_ = glGetUniformLocation(program_, "uPixel");
  glGenVertexArrays(1, &vao_);

  glGenTextures(1, &depthTexture_);
  glBindTexture(GL_TEXTURE_2D, depthTexture_);
  // Depth textures are complete only unfiltered; texelFetch reads them whatever the filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &depthFbo_);

  glGenRenderbuffers(1, &packColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, packColor_);
  // One RGBA8 pixel holds 32 bits, exactly one float.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
  glGenFramebuffers(1, &packFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, packFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, packColor_);
}

void TPackedDepth::Begin(int width, int height, int x, int row) {
  // Noted before Create runs, since Create leaves packFbo_ bound.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding_);
  if (program_ == 0) Create();
  // Each side grows on its own: 800x600 followed by 600x900 gives 800x900. Both start at 0, so the
  // first pick allocates and attaches the texture.
  if (width > width_ || height > height_) {
    width_ = width > width_ ? width : width_;
    height_ = height > height_ ? height : height_;
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    // Depth alone: no colour is drawn, nor read.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  x_ = x;
  row_ = row;
  glBindFramebuffer(GL_FRAMEBUFFER, depthFbo_);
  glEnable(GL_SCISSOR_TEST);
  // The scissor limits clears as well as draws, so the caller's depth clear touches this pixel
  // alone.
  glScissor(x, row, 1, 1);
}

float TPackedDepth::Read() {
  // Leaving depthFbo_ also lets its texture be sampled without being the current depth attachment.
  glBindFramebuffer(GL_FRAMEBUFFER, packFbo_);
  // The scissor still sits at (x_, row_), which would cut off the target's only pixel unless that
  // were (0, 0). Blending or a colour mask would alter the packed bytes.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, 1, 1);
  glUseProgram(program_);
  glUniform2i(pixelLocation_, x_, row_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, depthTexture_);
  // A sampler object left on unit 0 would override the texture's own nearest filtering.
  glBindSampler(0, 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::uint8_t bytes[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Depth testing is switched on whatever it was before; viewport, blending, culling and colour
  // mask stay as set above.
  glEnable(GL_DEPTH_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding_));
  // The red byte is the highest: 63, 0, 0, 0 gives 0x3F000000, which is 0.5.
  const std::uint32_t bits = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                             (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  float depth = 0.0f;
  std::memcpy(&depth, &bits, sizeof depth);
  return depth;
}

}  // namespace vantrel::gl
