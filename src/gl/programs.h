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

// BuildProgram in two steps: StartProgram loads the program or issues its stages' compiles and
// its link, and sends them to the driver, without waiting for any; FinishProgram waits for them,
// throws as BuildProgram does and saves the binary. A driver that works beside its caller (a
// browser's GPU process) builds the program while the caller does other work in between.
struct TProgramStart {
  const char* name = "";
  GLuint program = 0;
  GLuint vertexShader = 0;  // 0: loaded from the store, nothing to wait for
  GLuint fragmentShader = 0;
  // Where the binary is to be saved once linked (null: nowhere), and under which key.
  IProgramBinaries* saveTo = nullptr;
  std::uint64_t key = 0;
};
TProgramStart StartProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                           const char* defines = "", IProgramBinaries* binaries = nullptr,
                           TGLDialect dialect = kNativeGLDialect);
GLuint FinishProgram(const TProgramStart& start);
// Deletes what a start that will not be finished made.
void AbandonProgram(const TProgramStart& start);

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
