// Fuzz target: any bytes as a glyph atlas file. An atlas that is read fits the file's rules, its
// glyphs lie inside its picture, and written again it gives the same bytes; a file that is not
// read is damaged, nothing else. The first byte chooses whether the file's checksum is made
// right before reading, so that the fuzzer gets past it to the rest of the file.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "engine/glyph_atlas_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using fuzz::Check;
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) != 0 && bytes.size() >= 4) {
    const std::size_t body = bytes.size() - 4;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFFu);
  }
  TGlyphAtlas atlas;
  const TFileStatus status = ParseGlyphAtlasFile(bytes, atlas);
  if (status != TFileStatus::ok) {
    Check(status == TFileStatus::damaged, "a file that is not read is damaged");
    return 0;
  }
  Check(FitsGlyphAtlasFile(atlas), "an atlas read fits the rules");
  const TGLImage& image = atlas.image;
  Check(image.Pixels.size() == static_cast<std::size_t>(image.Width) * image.Height,
        "a byte a pixel");
  for (const TGlyph& g : atlas.glyphs) {
    Check(g.atlasX + g.width <= image.Width && g.atlasY + g.height <= image.Height,
          "every glyph inside the picture");
  }
  Check(GlyphAtlasFileBytes(atlas) == bytes, "written again, the same bytes");
  return 0;
}
