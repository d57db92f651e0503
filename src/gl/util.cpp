// Shader building, digested buffer uploads and picture textures for the renderer.
#include "gl/util.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::gl {
namespace {

// A stage's source is the version line, the defines, a line reset and the body, in that order.
constexpr std::string_view kVersionLine = "#version 330 core\n";
constexpr std::string_view kLineReset = "\n#line 1\n";

GLuint CompileStage(const char* name, GLenum stage, const char* source, const char* defines) {
  const char* parts[] = {kVersionLine.data(), defines, kLineReset.data(), source};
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

// A stored program: "VPB1", the key it was made for, the driver's binary format, the digest of
// the binary, then the binary. The digest turns away a damaged file before the driver sees it.
constexpr std::string_view kEntryMagic = "VPB1";
constexpr std::size_t kKeyAt = 4, kFormatAt = 12, kDigestAt = 16, kPayloadAt = 24;

struct TEntry {
  std::uint64_t key = 0;
  GLenum format = 0;
  std::string_view payload;
};

template <class T>
void Put(std::string& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}
template <class T>
T Get(std::string_view in, std::size_t at) {
  T value{};
  std::memcpy(&value, in.data() + at, sizeof value);
  return value;
}

std::uint64_t DigestOf(std::string_view bytes) {
  return TDigest().Add(bytes.data(), bytes.size()).Value();
}

std::string EncodeEntry(std::uint64_t key, GLenum format, std::string_view payload) {
  std::string out(kPayloadAt, '\0');
  out.replace(0, kEntryMagic.size(), kEntryMagic);
  Put<std::uint64_t>(out, kKeyAt, key);
  Put<std::uint32_t>(out, kFormatAt, format);
  Put<std::uint64_t>(out, kDigestAt, DigestOf(payload));
  out.append(payload);
  return out;
}

std::optional<TEntry> DecodeEntry(std::string_view bytes) {
  if (bytes.size() <= kPayloadAt || bytes.substr(0, kEntryMagic.size()) != kEntryMagic) {
    return std::nullopt;
  }
  TEntry entry;
  entry.key = Get<std::uint64_t>(bytes, kKeyAt);
  entry.format = Get<std::uint32_t>(bytes, kFormatAt);
  entry.payload = bytes.substr(kPayloadAt);
  if (DigestOf(entry.payload) != Get<std::uint64_t>(bytes, kDigestAt)) return std::nullopt;
  return entry;
}

// The program binary formats the context hands out and takes back; none where it has no program
// binaries at all.
std::vector<GLint> ProgramBinaryFormats() {
  if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return {};
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  std::vector<GLint> formats(static_cast<std::size_t>(std::max(count, 0)));
  if (!formats.empty()) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  return formats;
}

const char* CurrentDriverString(GLenum what) {
  return reinterpret_cast<const char*>(glGetString(what));
}

}  // namespace

std::uint64_t ProgramKey(TDriverStrings driverString, const char* vertexSource,
                         const char* fragmentSource, const char* defines) {
  TDigest digest;
  digest.Add(kEntryMagic.data(), kEntryMagic.size());
  const auto add = [&digest](std::string_view part) {
    // Each part with its length, so that no two splits of a text collide.
    digest.Of(part.size()).Add(part.data(), part.size());
  };
  for (const GLenum what : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const char* text = driverString(what);
    add(text != nullptr ? text : "");
  }
  for (const char* part :
       {kVersionLine.data(), defines, kLineReset.data(), vertexSource, fragmentSource}) {
    add(part);
  }
  return digest.Value();
}

namespace {

// The program stored under `name` for `key`, or 0 when there is none the driver takes.
GLuint LoadProgram(IProgramBinaries& binaries, const char* name, std::uint64_t key,
                   const std::vector<GLint>& formats) {
  const std::string bytes = binaries.Load(name);
  const std::optional<TEntry> entry = DecodeEntry(bytes);
  if (!entry || entry->key != key ||
      std::find(formats.begin(), formats.end(), static_cast<GLint>(entry->format)) ==
          formats.end()) {
    return 0;
  }
  const GLuint program = glCreateProgram();
  glProgramBinary(program, entry->format, entry->payload.data(),
                  static_cast<GLsizei>(entry->payload.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  glDeleteProgram(program);
  // A refused binary is no failure of the renderer: it compiles instead.
  while (glGetError() != GL_NO_ERROR) {
  }
  return 0;
}

void SaveProgram(IProgramBinaries& binaries, const char* name, std::uint64_t key, GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::string payload(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, payload.data());
  if (written <= 0) return;
  payload.resize(static_cast<std::size_t>(written));
  binaries.Save(name, EncodeEntry(key, format, payload));
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines, IProgramBinaries* binaries) {
  // Loading a stored program skips the compiler altogether, whose first use in a process costs
  // more than all the rest of building the programs.
  const std::vector<GLint> formats =
      binaries != nullptr ? ProgramBinaryFormats() : std::vector<GLint>();
  const bool keep = !formats.empty();
  const std::uint64_t key =
      keep ? ProgramKey(CurrentDriverString, vertexSource, fragmentSource, defines) : 0;
  if (keep) {
    if (const GLuint stored = LoadProgram(*binaries, name, key, formats)) return stored;
  }
  const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource, defines);
  GLuint fs = 0;
  try {
    fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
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
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    throw std::runtime_error(std::string("Could not link the ") + name +
                             " shader program: " + log.c_str());
  }
  if (keep) SaveProgram(*binaries, name, key, program);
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
  for (TEntry& e : entries_) {
    if (e.picture == picture.id) {
      e.lastFrame = frame_;
      return e.id;
    }
  }
  // An id stands for one picture's pixels: a new one needs a texture of its own.
  TEntry& entry = entries_.emplace_back(TEntry{picture.id, 0, frame_});
  glGenTextures(1, &entry.id);
  glBindTexture(GL_TEXTURE_2D, entry.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A coverage picture is one channel, read as white with that alpha.
  const bool coverage = picture.layout == TPixelLayout::coverage;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, picture.width, picture.height, 0,
               format, GL_UNSIGNED_BYTE, picture.pixels);
  const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  const GLint asStored[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, coverage ? white : asStored);
  // Filtering and wrapping come from the sampler objects bound at drawing; these parameters
  // only make the texture complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  ++uploads;
  return entry.id;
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
