// Windows BMP pictures: a checked reader (any byte sequence is safe to hand it) and a 24-bit
// writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_layer.h"
#include "base/file_status.h"
#include "engine/picture.h"

namespace vantrel {

// Largest picture accepted, per side and in pixels overall: far above any skin, far below what
// would exhaust memory.
inline constexpr int kBmpMaxSide = 16384;
inline constexpr std::int64_t kBmpMaxPixels = std::int64_t{1} << 26;

// Decodes an uncompressed BMP of 8 (palette), 24 or 32 bits per pixel into RGBA rows from the
// top; the alpha is always 255, the picture is taken as opaque. Every header field is checked
// against the data before a pixel is read, so a truncated or hostile file fails cleanly. On
// success `out` is a new picture, with an id of its own. On failure returns false, leaves `out`
// untouched and, if `why` is given, says what was wrong.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, TGLImage& out,
               std::string* why = nullptr);

// Reads the file at `path` through `files` and decodes it as above. The status of the read
// (`missing`, `failed`, `tooLarge`), `damaged` when the bytes are no picture the decoder takes;
// `out` is left untouched unless the status is `ok`.
TFileStatus LoadBmpFile(IFileLayer& files, const std::string& path, TGLImage& out);

// A bottom-up 24-bit BMP of the picture (alpha dropped).
std::vector<std::uint8_t> EncodeBmp24(const TGLImage& image);

}  // namespace vantrel
