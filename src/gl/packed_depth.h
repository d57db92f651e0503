// The depth under one pixel where the depth buffer cannot be read back (WebGL2): drawn into a
// depth texture, then copied bit for bit into a colour pixel, which can.
#pragma once

#include "gl/dialect.h"
#include "gl/gl_api.h"

namespace vantrel::gl {

// A framebuffer object whose depth is a texture, for the caller to draw the depth of one pixel
// into, and a one-pixel colour target into which a small program copies that depth as the four
// bytes of its float, read back with glReadPixels. The float is the one the driver's fetch of
// the depth texture gives; the depth itself is the frame's wherever the pick draws what the
// frame drew, at the frame's viewport, with the frame's depth format (24 bits). Objects and the
// program are made at the first pick (a renderer that never picks this way has none); the depth
// texture grows to the framebuffer's size and keeps it.
class TPackedDepth {
 public:
  explicit TPackedDepth(TGLDialect dialect) : dialect_(dialect) {}
  ~TPackedDepth();
  TPackedDepth(const TPackedDepth&) = delete;
  TPackedDepth& operator=(const TPackedDepth&) = delete;

  // Binds the depth framebuffer of width x height pixels for drawing, with the scissor test on
  // (x, row) alone (row counted from the bottom), after noting the framebuffers bound now.
  // Throws std::runtime_error when the copying program does not build.
  void Begin(int width, int height, int x, int row);
  // Copies the depth at the pixel into the colour target and reads it; binds the framebuffers
  // that were bound at Begin again. Leaves the scissor test off.
  float Read();

 private:
  void Create();

  TGLDialect dialect_;
  GLuint program_ = 0, vao_ = 0;
  GLint pixelLocation_ = -1;
  GLuint depthFbo_ = 0, depthTexture_ = 0;
  GLuint packFbo_ = 0, packColor_ = 0;
  int width_ = 0, height_ = 0;
  int x_ = 0, row_ = 0;
  GLint drawBinding_ = 0, readBinding_ = 0;
};

}  // namespace vantrel::gl
