// Textures of the draw data's pictures, kept while frames draw them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/draw_data.h"
#include "gl/gl_api.h"

namespace vantrel::gl {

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
