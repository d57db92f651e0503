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

GLuint StartStage(GLenum stage, const char* source, const char* defines, TGLDialect dialect) {
  const char* parts[] = {HeaderOf(dialect), defines, kLineReset.data(), source};
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 4, parts, nullptr);
  glCompileShader(shader);
  return shader;
}

// Throws with the driver's log where the stage did not compile.
void CheckStage(const char* name, GLenum stage, GLuint shader) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return;
  const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  throw std::runtime_error(std::string("Could not compile the ") + name +
                           (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                           " shader: " + log.c_str());
}

}  // namespace

std::uint64_t ProgramKey(TDriverStrings driverString, const char* vertexSource,
                         const char* fragmentSource, const char* defines, TGLDialect dialect) {
  return EntryKey(driverString,
                  {HeaderOf(dialect), defines, kLineReset, vertexSource, fragmentSource});
}

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines, IProgramBinaries* binaries, TGLDialect dialect) {
  return FinishProgram(
      StartProgram(name, vertexSource, fragmentSource, defines, binaries, dialect));
}

TProgramStart StartProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                           const char* defines, IProgramBinaries* binaries, TGLDialect dialect) {
  TProgramStart start;
  start.name = name;
  // Loading a stored program skips the compiler altogether, whose first use in a process costs
  // more than all the rest of building the programs.
  const std::vector<GLint> formats =
      binaries != nullptr ? ProgramBinaryFormats() : std::vector<GLint>();
  if (!formats.empty()) {
    start.key = ProgramKey(CurrentDriverString, vertexSource, fragmentSource, defines, dialect);
    if (const GLuint stored = LoadProgram(*binaries, name, start.key, formats)) {
      start.program = stored;
      return start;
    }
    start.saveTo = binaries;
  }
  start.vertexShader = StartStage(GL_VERTEX_SHADER, vertexSource, defines, dialect);
  start.fragmentShader = StartStage(GL_FRAGMENT_SHADER, fragmentSource, defines, dialect);
  start.program = glCreateProgram();
  if (start.saveTo != nullptr)
    glProgramParameteri(start.program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(start.program, start.vertexShader);
  glAttachShader(start.program, start.fragmentShader);
  glLinkProgram(start.program);
  glFlush();
  return start;
}

GLuint FinishProgram(const TProgramStart& start) {
  if (start.vertexShader == 0) {
    StartupMark(start.name);
    return start.program;
  }
  GLint ok = GL_FALSE;
  glGetProgramiv(start.program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    // A stage that did not compile says more than the link that failed for it.
    try {
      CheckStage(start.name, GL_VERTEX_SHADER, start.vertexShader);
      CheckStage(start.name, GL_FRAGMENT_SHADER, start.fragmentShader);
    } catch (...) {
      AbandonProgram(start);
      throw;
    }
    const std::string log = InfoLog(start.program, glGetProgramiv, glGetProgramInfoLog);
    AbandonProgram(start);
    throw std::runtime_error(std::string("Could not link the ") + start.name +
                             " shader program: " + log.c_str());
  }
  glDeleteShader(start.vertexShader);
  glDeleteShader(start.fragmentShader);
  if (start.saveTo != nullptr) SaveProgram(*start.saveTo, start.name, start.key, start.program);
  StartupMark(start.name);
  return start.program;
}

void AbandonProgram(const TProgramStart& start) {
  if (start.vertexShader != 0) glDeleteShader(start.vertexShader);
  if (start.fragmentShader != 0) glDeleteShader(start.fragmentShader);
  if (start.program != 0) glDeleteProgram(start.program);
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
