// The OpenGL API of the renderer, one header for both of its targets: desktop OpenGL 3.3 core
// through libepoxy, and OpenGL ES 3.0 (WebGL2 in a browser) through the system's GLES3 header
// when compiled by emscripten. Every file of gl/ takes OpenGL from here and nowhere else.
#pragma once

#include "gl/dialect.h"

#if VANTREL_GL_ES
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace vantrel::gl {

// Where the depth range is set, for both APIs: desktop OpenGL 3.3 has only the double form,
// OpenGL ES only the float one.
inline void DepthRange(float nearEnd, float farEnd) {
#if VANTREL_GL_ES
  glDepthRangef(nearEnd, farEnd);
#else
  glDepthRange(nearEnd, farEnd);
#endif
}

inline void ClearDepth(float depth) {
#if VANTREL_GL_ES
  glClearDepthf(depth);
#else
  glClearDepth(depth);
#endif
}

}  // namespace vantrel::gl
