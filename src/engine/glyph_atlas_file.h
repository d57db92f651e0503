// The glyph atlas file: one font's atlas (face, character height, weight), made ahead of time by
// tools/make_font_atlases.cpp for the builds that cannot rasterise fonts (the browser). One file
// a font, named after it (GlyphAtlasFileName), so that a scale's few fonts are read alone and a
// size shared by two scales is one file.
//
// All numbers little-endian:
//   "VTGLYPHS"                      8 bytes
//   version (1), flags (bit 0: bold; the others 0), character height, ascent (signed)   u16 x 4
//   first character (32), glyph count (94), atlas width, atlas height                   u16 x 4
//   face name's length, source file's length                                            u16 x 2
//   coverage bytes (the sum of the glyphs' width x height)                              u32
//   face name, source file name (printable, no control characters)
//   per glyph: atlas x, atlas y, width, height (u16); left, top, advance (s16)         14 bytes
//   each glyph's coverage, rows from the top, in character order (the atlas's empty pixels are
//   not stored)
//   CRC-32 of all the bytes before it                                                   u32
#pragma once

#include <string>
#include <string_view>

#include "base/file_layer.h"
#include "base/file_status.h"
#include "engine/glyph_atlas.h"

namespace vantrel {

// The limits a file is checked against: beyond them it is damaged, whatever its checksum says.
inline constexpr int kMaxAtlasCharHeight = 1024;
inline constexpr int kMaxAtlasSide = 8192;
inline constexpr std::size_t kMaxAtlasPixels = std::size_t{1} << 24;
inline constexpr std::size_t kMaxAtlasNameBytes = 4096;

// The file name of a font's atlas: the face in lower-case letters and digits, other characters
// as '-', then the height and the weight: "ms-sans-serif-32-bold.glyphs".
std::string GlyphAtlasFileName(const std::string& faceName, int charHeight, bool bold);

// Whether an atlas can be written as a file and read back: sizes within the limits above, every
// glyph inside the picture and none overlapping another, offsets and advances within four
// character heights (and 64 pixels) of the pen, names printable. The reader holds every file to the
// same rule.
bool FitsGlyphAtlasFile(const TGlyphAtlas& atlas);

// The file's bytes; empty when the atlas does not fit (FitsGlyphAtlasFile).
std::string GlyphAtlasFileBytes(const TGlyphAtlas& atlas);

// The atlas of the file's bytes: `ok`, or `damaged` (anything not written by
// GlyphAtlasFileBytes, truncated, extended or changed in any byte) with `atlas` unspecified. An
// atlas read has one file: written again, it gives the same bytes.
// The bytes are untrusted: each size and offset is checked before it is used.
TFileStatus ParseGlyphAtlasFile(std::string_view bytes, TGlyphAtlas& atlas);

// Reads and parses the file at `path`: `missing`, `failed`, `tooLarge` as whole-file reading
// gives them, or as ParseGlyphAtlasFile.
TFileStatus ReadGlyphAtlasFile(IFileLayer& files, const std::string& path, TGlyphAtlas& atlas);

}  // namespace vantrel
