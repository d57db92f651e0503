// Shader programs of the renderer: building them from GLSL sources (or the program cache) and
// releasing the compiler once they are built.
#pragma once

#include <cstdint>

#include "gl/dialect.h"
#include "gl/gl_api.h"
#include "gl/program_binaries.h"
#include "gl/program_cache.h"

namespace vantrel::gl {

// Compiles and links a program from the shaders' sources in a dialect's GLSL (GLSL 3.30, or
// GLSL ES 3.00); `defines` is inserted right after the dialect's header in both stages. Throws
// std::runtime_error with the driver's log on failure. With a store of binaries, the program is
// loaded from its entry `name` when that entry was saved by the same driver from the same sources
// and the driver takes it back; otherwise it is compiled and its binary saved under `name` for the
// next run.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines = "", IProgramBinaries* binaries = nullptr,
                    TGLDialect dialect = kNativeGLDialect);

// The key a program built from these sources is stored under, with the driver's strings as
// `driverString` gives them: every text of both stages (the dialect's header among them) and the
// driver's four strings.
// BuildProgram uses the current context's strings.
std::uint64_t ProgramKey(TDriverStrings driverString, const char* vertexSource,
                         const char* fragmentSource, const char* defines,
                         TGLDialect dialect = kNativeGLDialect);

// Tells the driver that no more shaders will be compiled, so that it may free the compiler's
// resources. Does nothing where a desktop context lacks glReleaseShaderCompiler (before OpenGL
// 4.1 without ARB_ES2_compatibility). Compiling again later still works, only slower.
void ReleaseShaderCompiler();

}  // namespace vantrel::gl
