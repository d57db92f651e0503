// Shader building, digested buffer uploads and picture textures for the renderer.
#include "gl/util.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace vantrel::gl {
namespace {

GLuint CompileStage(const char* name, GLenum stage, const char* source, const char* defines) {
  // The version line must come first; the defines follow it, then the body.
  const char* parts[] = {"#version 330 core\n", defines, "\n#line 1\n", source};
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 4, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(std::string("Could not compile the ") + name +
                             (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                             " shader: " + log.c_str());
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines) {
  const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource, defines);
  GLuint fs = 0;
  try {
    fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    throw std::runtime_error(std::string("Could not link the ") + name +
                             " shader program: " + log.c_str());
  }
  return program;
}

void ReleaseShaderCompiler() {
  if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) {
    glReleaseShaderCompiler();
  }
}

void UploadGrowing(GLuint id, const void* data, std::size_t bytes, std::size_t& capacity) {
  glBindBuffer(GL_ARRAY_BUFFER, id);
  if (bytes > capacity) {
    // Room for some growth, so that a slowly growing content does not reallocate every frame.
    capacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  }
}

TDigestedBuffer::~TDigestedBuffer() {
  if (id_ != 0) glDeleteBuffers(1, &id_);
}

void TDigestedBuffer::Create() {
  if (id_ == 0) glGenBuffers(1, &id_);
}

bool TDigestedBuffer::Update(const void* data, std::size_t bytes, std::uint64_t digest) {
  if (valid_ && digest == digest_) return false;
  UploadGrowing(id_, data, bytes, capacity_);
  digest_ = digest;
  valid_ = true;
  return true;
}

TTextureCache::~TTextureCache() {
  for (const TEntry& e : entries_) glDeleteTextures(1, &e.id);
}

GLuint TTextureCache::Get(const TPictureRef& picture, int& uploads) {
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels == nullptr) return 0;
  TEntry* entry = nullptr;
  for (TEntry& e : entries_) {
    if (e.picture == picture.id) {
      entry = &e;
      break;
    }
  }
  const bool sameShape = entry != nullptr && entry->width == picture.width &&
                         entry->height == picture.height && entry->layout == picture.layout;
  if (entry != nullptr) entry->lastFrame = frame_;
  if (sameShape && entry->version == picture.version) return entry->id;
  if (entry == nullptr) {
    entries_.push_back(TEntry{picture.id, 0, picture.version, 0, 0, picture.layout, frame_});
    entry = &entries_.back();
    glGenTextures(1, &entry->id);
  }
  glBindTexture(GL_TEXTURE_2D, entry->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A coverage picture is one channel, read as white with that alpha.
  const bool coverage = picture.layout == TPixelLayout::coverage;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  if (sameShape) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, format, GL_UNSIGNED_BYTE,
                    picture.pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, picture.width, picture.height, 0,
                 format, GL_UNSIGNED_BYTE, picture.pixels);
    const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    const GLint asStored[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, coverage ? white : asStored);
    // Filtering and wrapping come from the sampler objects bound at drawing; these parameters
    // only make the texture complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  entry->version = picture.version;
  entry->width = picture.width;
  entry->height = picture.height;
  entry->layout = picture.layout;
  ++uploads;
  return entry->id;
}

void TTextureCache::EndFrame(int keepFrames) {
  const auto stale = [this, keepFrames](const TEntry& e) {
    return frame_ - e.lastFrame > static_cast<std::uint64_t>(keepFrames);
  };
  for (const TEntry& e : entries_) {
    if (stale(e)) glDeleteTextures(1, &e.id);
  }
  std::erase_if(entries_, stale);
  ++frame_;
}

}  // namespace vantrel::gl
