// Textures of the draw data's pictures.
#include "gl/textures.h"

#include <vector>

namespace vantrel::gl {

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
  // A coverage picture is one channel; the programs read it as white with that alpha
  // (PictureTexel in gl/shaders.h).
  const bool coverage = picture.layout == TPixelLayout::coverage;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, picture.width, picture.height, 0,
               format, GL_UNSIGNED_BYTE, picture.pixels);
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
