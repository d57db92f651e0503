// Which OpenGL the renderer speaks: desktop OpenGL 3.3 core, or OpenGL ES 3.0 as WebGL2 offers it.
#pragma once

#include <cstdint>

// 1 where the renderer is compiled against OpenGL ES 3.0 (by emscripten, for WebGL2): no program
// binaries, no depth read-back, GLSL ES shaders only.
#if defined(__EMSCRIPTEN__)
#define VANTREL_GL_ES 1
#else
#define VANTREL_GL_ES 0
#endif

namespace vantrel {

// desktop: GLSL 3.30 shaders, and a pick reads the depth buffer directly. es: GLSL ES 3.00
// shaders, and a pick draws the depth again into a texture and reads it packed into colour, as
// WebGL2 must. The es dialect also runs in a desktop context that compiles GLSL ES 3.00
// (GL_ARB_ES3_compatibility, as Mesa's has), which is how the tests compare the two.
enum class TGLDialect : std::uint8_t { desktop, es };

// The dialect of the OpenGL the renderer is compiled against.
inline constexpr TGLDialect kNativeGLDialect = VANTREL_GL_ES ? TGLDialect::es : TGLDialect::desktop;

}  // namespace vantrel
