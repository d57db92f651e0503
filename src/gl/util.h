// Small OpenGL helpers of the renderer: shader programs, digested buffers, picture textures.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/draw_data.h"
#include "gl/program_binaries.h"

namespace vantrel::gl {

// Compiles and links a program from GLSL 3.30 sources; `defines` is inserted right after the
// version line of both stages. Throws std::runtime_error with the driver's log on failure.
// With a store of binaries, the program is loaded from its entry `name` when that entry was
// saved by the same driver from the same sources and the driver takes it back; otherwise it is
// compiled and its binary saved under `name` for the next run.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    const char* defines = "", IProgramBinaries* binaries = nullptr);

// The driver's string for GL_VENDOR, GL_RENDERER, GL_VERSION or GL_SHADING_LANGUAGE_VERSION, as
// glGetString gives it (nullptr: none).
using TDriverStrings = const char* (*)(GLenum what);

// The key a stored program is kept under: what it must have been made from, that is the
// driver's four strings and every text of both stages' sources. A driver update or a changed
// shader makes every older entry stale. BuildProgram uses the current context's strings.
std::uint64_t ProgramKey(TDriverStrings driverString, const char* vertexSource,
                         const char* fragmentSource, const char* defines);

// Tells the driver that no more shaders will be compiled, so that it may free the compiler's
// resources. Does nothing where the context lacks glReleaseShaderCompiler (before OpenGL 4.1
// without ARB_ES2_compatibility). Compiling again later still works, only slower.
void ReleaseShaderCompiler();

// A buffer object that knows the digest of what it last received, so that it is uploaded only
// when the draw data says its content changed. Its storage grows when needed and never
// shrinks: after the first frames an update does not reallocate on the GPU.
class TDigestedBuffer {
 public:
  TDigestedBuffer() = default;
  ~TDigestedBuffer();
  TDigestedBuffer(const TDigestedBuffer&) = delete;
  TDigestedBuffer& operator=(const TDigestedBuffer&) = delete;

  // Creates the buffer object; needs a current context.
  void Create();
  GLuint Id() const { return id_; }
  // Uploads `bytes` bytes from data unless `digest` is that of the last upload. True when
  // uploaded.
  bool Update(const void* data, std::size_t bytes, std::uint64_t digest);

 private:
  GLuint id_ = 0;
  std::size_t capacity_ = 0;
  bool valid_ = false;
  std::uint64_t digest_ = 0;
};

// Uploads `bytes` bytes into buffer `id`, reallocating its storage only when `capacity` is too
// small (and then updating capacity).
void UploadGrowing(GLuint id, const void* data, std::size_t bytes, std::size_t& capacity);

// Textures of the draw data's pictures, kept under the picture's id: a picture that changed
// comes with a new id and is uploaded as a new texture. An id that no frame has named for a
// while (a picture changed or gone, or hidden long) loses its texture: a renderer that outlives
// the scenes it draws does not keep theirs. A picture that changed in every frame would hold
// that many textures meanwhile; the game's pictures are made once.
class TTextureCache {
 public:
  TTextureCache() = default;
  ~TTextureCache();
  TTextureCache(const TTextureCache&) = delete;
  TTextureCache& operator=(const TTextureCache&) = delete;

  // The texture holding the picture, uploaded first if its id is new; 0 for an empty picture.
  // Adds 1 to uploads for every upload.
  GLuint Get(const TPictureRef& picture, int& uploads);
  // Ends a frame's asking, and deletes the texture of every picture not asked for in this frame
  // or the `keepFrames` frames before it.
  void EndFrame(int keepFrames);
  // Textures held.
  std::size_t Count() const { return entries_.size(); }

 private:
  struct TEntry {
    std::uint64_t picture = 0;
    GLuint id = 0;
    std::uint64_t lastFrame = 0;  // the frame that last asked for it
  };
  std::vector<TEntry> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace vantrel::gl
