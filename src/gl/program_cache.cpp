// The program-binary cache: the format of a stored program, what it must have been made from,
// and loading and saving programs through a store of binaries.
#include "gl/program_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/draw_data.h"

namespace vantrel::gl {
namespace {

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

}  // namespace

std::vector<GLint> ProgramBinaryFormats() {
#if VANTREL_GL_ES
  // WebGL2 hands out no program binaries: with no format, nothing is ever loaded or saved.
  return {};
#else
  if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return {};
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  std::vector<GLint> formats(static_cast<std::size_t>(std::max(count, 0)));
  if (!formats.empty()) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  return formats;
#endif
}

const char* CurrentDriverString(GLenum what) {
  return reinterpret_cast<const char*>(glGetString(what));
}

std::uint64_t EntryKey(TDriverStrings driverString,
                       std::initializer_list<std::string_view> sources) {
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
  for (const std::string_view part : sources) add(part);
  return digest.Value();
}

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

}  // namespace vantrel::gl
