// Shader programs of the renderer: compiled from source, or loaded from the program cache.
#include "gl/programs.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/startup_trace.h"
#include "gl/program_cache.h"
#include "gl/shaders.h"

namespace vantrel::gl {
namespace {

// A stage's source is the dialect's header, the defines, a line reset and the body, in that
// order.
constexpr std::string_view kLineReset = "\n#line 1\n";

const char* HeaderOf(TGLDialect dialect) {
  return dialect == TGLDialect::es ? kEsHeader : kDesktopHeader;
}

// The driver's log of a shader or a program, through its pair of query functions.
template <typename TGetIv, typename TGetLog>
std::string InfoLog(GLuint id, TGetIv getIv, TGetLog getLog) {
  GLint length = 0;
  getIv(id, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  getLog(id, length, nullptr, log.data());
  return log;
}

GLuint CompileStage(const char* name, GLenum stage, const char* source, const char* defines,
                    TGLDialect dialect) {
  const char* parts[] = {HeaderOf(dialect), defines, kLineReset.data(), source};
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 4, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("Could not compile the ") + name +
                             (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                             " shader: " + log.c_str());
  }
  return shader;
}

}  // namespace

std::uint64_t ProgramKey(TDriverStrings driverString, const char* vertexSource,
                         const char* fragmentSource, const char* defines, TGLDialect dialect) {
  return EntryKey(driverString,
                  {HeaderOf(dialect), defines, kLineReset, vertexSource, fragmentSource});
}

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines, IProgramBinaries* binaries, TGLDialect dialect) {
  // Loading a stored program skips the compiler altogether, whose first use in a process costs
  // more than all the rest of building the programs.
  const std::vector<GLint> formats =
      binaries != nullptr ? ProgramBinaryFormats() : std::vector<GLint>();
  const bool keep = !formats.empty();
  const std::uint64_t key =
      keep ? ProgramKey(CurrentDriverString, vertexSource, fragmentSource, defines, dialect) : 0;
  if (keep) {
    if (const GLuint stored = LoadProgram(*binaries, name, key, formats)) {
      StartupMark(name);
      return stored;
    }
  }
  const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource, defines, dialect);
  GLuint fs = 0;
  try {
    fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource, defines, dialect);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  const GLuint program = glCreateProgram();
  if (keep) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("Could not link the ") + name +
                             " shader program: " + log.c_str());
  }
  if (keep) SaveProgram(*binaries, name, key, program);
  StartupMark(name);
  return program;
}

void ReleaseShaderCompiler() {
#if VANTREL_GL_ES
  glReleaseShaderCompiler();
#else
  if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) {
    glReleaseShaderCompiler();
  }
#endif
}

}  // namespace vantrel::gl
