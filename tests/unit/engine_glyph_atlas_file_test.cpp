// Glyph atlas files: the layout of the bytes, and every kind of damage told as such.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "engine/glyph_atlas_file.h"
#include "glyph_atlas_fixture.h"

namespace vantrel {
namespace {

using test_support::SmallGlyphAtlas;

// The face name, 13 bytes, and the source file, 16, put the glyph table at 32 + 29.
constexpr std::size_t kGlyphTable = 61;
constexpr std::size_t kGlyphBytes = 14;
constexpr std::size_t kCoverage = kGlyphTable + 94 * kGlyphBytes;

std::string SmallFile() {
  return GlyphAtlasFileBytes(SmallGlyphAtlas("MS Sans Serif", 11, true));
}

void PutU16(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFFu);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// The bytes with their last four made the CRC-32 of the rest again, as a file written with
// those bytes would have: damage that the checksum cannot see.
std::string Resealed(std::string bytes) {
  const std::size_t body = bytes.size() - 4;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body));
  for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFFu);
  return bytes;
}

std::size_t GlyphField(char c, int field) {
  return kGlyphTable + static_cast<std::size_t>(c - 32) * kGlyphBytes + 2 * field;
}

TEST(GlyphAtlasFile, NameSaysFaceSizeAndWeight) {
  EXPECT_EQ(GlyphAtlasFileName("MS Sans Serif", 32, true), "ms-sans-serif-32-bold.glyphs");
  EXPECT_EQ(GlyphAtlasFileName("MS Sans Serif", 11, false), "ms-sans-serif-11.glyphs");
  EXPECT_EQ(GlyphAtlasFileName("../Ärial 2", 8, false), "-----rial-2-8.glyphs");
}

TEST(GlyphAtlasFile, BytesAreTheHeaderNamesGlyphsInkAndChecksum) {
  const std::string bytes = SmallFile();
  // The header: magic, version 1, bold, 11 px, ascent 6, characters 32 and on, 94 glyphs, a 16 x
  // 8 atlas, names of 13 and 16 bytes, 30 bytes of coverage.
  const unsigned char header[] = {'V', 'T', 'G', 'L', 'Y', 'P', 'H', 'S', 1, 0,  1,
                                  0,   11,  0,   6,   0,   32,  0,   94,  0, 16, 0,
                                  8,   0,   13,  0,   16,  0,   30,  0,   0, 0};
  ASSERT_EQ(bytes.size(), kCoverage + 30 + 4);
  EXPECT_EQ(std::memcmp(bytes.data(), header, sizeof header), 0);
  EXPECT_EQ(bytes.substr(32, 29), "MS Sans Serif/fonts/small.ttf");
  // 'B': at (5, 1), 2 x 5, left 1, top 6, advance 3; '}' has a negative left.
  const unsigned char b[] = {5, 0, 1, 0, 2, 0, 5, 0, 1, 0, 6, 0, 3, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + GlyphField('B', 0), b, sizeof b), 0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[GlyphField('}', 4)]), 0xFF);
  // The glyphs' ink in character order, each glyph's rows one after another: 'A' first.
  EXPECT_EQ(static_cast<unsigned char>(bytes[kCoverage]), 8);
  EXPECT_EQ(static_cast<unsigned char>(bytes[kCoverage + 29]), 240);
  EXPECT_EQ(Resealed(bytes), bytes);
}

TEST(GlyphAtlasFile, ReadsBackTheAtlasItWasWrittenFrom) {
  const TGlyphAtlas written = SmallGlyphAtlas("MS Sans Serif", 11, true);
  TGlyphAtlas read;
  ASSERT_EQ(ParseGlyphAtlasFile(GlyphAtlasFileBytes(written), read), TFileStatus::ok);
  EXPECT_EQ(read.faceName, written.faceName);
  EXPECT_EQ(read.sourceFile, written.sourceFile);
  EXPECT_EQ(read.charHeight, 11);
  EXPECT_TRUE(read.bold);
  EXPECT_EQ(read.ascent, written.ascent);
  EXPECT_EQ(read.glyphs, written.glyphs);
  EXPECT_EQ(read.image.Layout, TPixelLayout::coverage);
  EXPECT_EQ(read.image.Width, 16);
  EXPECT_EQ(read.image.Height, 8);
  // The empty pixels, not stored, come back empty.
  EXPECT_EQ(read.image.Pixels, written.image.Pixels);
}

TEST(GlyphAtlasFile, EveryCutEveryAddedByteAndEveryChangedByteIsDamage) {
  const std::string bytes = SmallFile();
  TGlyphAtlas atlas;
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    ASSERT_EQ(ParseGlyphAtlasFile(bytes.substr(0, size), atlas), TFileStatus::damaged) << size;
  }
  EXPECT_EQ(ParseGlyphAtlasFile(bytes + '\0', atlas), TFileStatus::damaged);
  EXPECT_EQ(ParseGlyphAtlasFile(Resealed(bytes + '\0'), atlas), TFileStatus::damaged);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    ASSERT_EQ(ParseGlyphAtlasFile(changed, atlas), TFileStatus::damaged) << at;
  }
}

// Damage the checksum cannot see (a file written wrong, or made to pass): each is a file that
// is whole and consistent but for the one rule it breaks.
TEST(GlyphAtlasFile, FilesBreakingARuleAreDamagedWhateverTheirChecksum) {
  struct TCase {
    const char* what;
    std::size_t at;
    unsigned value;
  };
  const TCase cases[] = {
      {"another magic", 0, 'W' | 'T' << 8},
      {"version 2", 8, 2},
      {"a flag this version does not know", 10, 3},
      {"no character height", 12, 0},
      {"a character height beyond 1024", 12, 1025},
      {"an ascent beyond four character heights and 64", 14, 4 * 11 + 65},
      {"glyphs from character 33", 16, 33},
      {"93 glyphs", 18, 93},
      {"an atlas wider than 8192", 20, 8193},
      {"an atlas of more than 2^24 pixels", 20, 4096},  // 4096 x 8 is fine; the height below
      {"a glyph beyond the atlas's right edge", GlyphField('A', 0), 14},
      {"a glyph beyond the atlas's bottom", GlyphField('B', 1), 4},
      {"a glyph's left beyond reach", GlyphField('A', 4), 4 * 11 + 65},
      {"a glyph's top beyond reach", GlyphField('A', 5), 0x10000 - (4 * 11 + 65)},
      {"a glyph's advance beyond reach", GlyphField('z', 6), 4 * 11 + 65},
      {"a control character in the face", 32, 'M' | '\n' << 8},
      {"a control character in the source", 45, 127 | 'f' << 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = SmallFile();
    PutU16(bytes, c.at, c.value);
    if (std::strcmp(c.what, "an atlas of more than 2^24 pixels") == 0) PutU16(bytes, 22, 4097);
    TGlyphAtlas atlas;
    EXPECT_EQ(ParseGlyphAtlasFile(Resealed(bytes), atlas), TFileStatus::damaged);
  }
}

TEST(GlyphAtlasFile, SizesThatDisagreeWithTheBytesAreDamage) {
  const auto damaged = [](std::string bytes) {
    TGlyphAtlas atlas;
    return ParseGlyphAtlasFile(Resealed(std::move(bytes)), atlas) == TFileStatus::damaged;
  };
  std::string bytes = SmallFile();
  // One byte of coverage more than the glyphs hold, with the byte there.
  std::string extra = bytes;
  PutU16(extra, 28, 31);
  extra.insert(extra.size() - 4, 1, '\x7f');
  EXPECT_TRUE(damaged(extra));
  // A glyph a row taller than its bytes, the count agreeing with the glyphs but not the file.
  std::string taller = bytes;
  PutU16(taller, GlyphField('A', 3), 5);
  PutU16(taller, 28, 33);
  EXPECT_TRUE(damaged(taller));
  // The same with the bytes there: a consistent file, read as one.
  taller.insert(kCoverage + 12, "\x01\x02\x03");
  TGlyphAtlas atlas;
  ASSERT_EQ(ParseGlyphAtlasFile(Resealed(taller), atlas), TFileStatus::ok);
  EXPECT_EQ(atlas.glyphs['A' - 32].height, 5);
  EXPECT_EQ(atlas.image.Pixels[5 * 16 + 1], 1);
  // A face name that runs past the end of the file.
  std::string longName = bytes;
  PutU16(longName, 24, 60000);
  EXPECT_TRUE(damaged(longName));
  // Glyphs over one another: 'A' and 'C' each over the whole picture.
  std::string overlapping = SmallFile();
  for (const char c : {'A', 'C'}) {
    PutU16(overlapping, GlyphField(c, 0), 0);
    PutU16(overlapping, GlyphField(c, 1), 0);
    PutU16(overlapping, GlyphField(c, 2), 16);
    PutU16(overlapping, GlyphField(c, 3), 8);
  }
  PutU16(overlapping, 28, 256 + 10 + 8);
  overlapping.insert(kCoverage + 30, std::string(256 + 10 + 8 - 30, '\x05'));
  EXPECT_TRUE(damaged(overlapping));
}

TEST(GlyphAtlasFile, AnAtlasBeyondTheLimitsIsNotWritten) {
  TGlyphAtlas atlas = SmallGlyphAtlas("MS Sans Serif", 11, false);
  atlas.glyphs['A' - 32].atlasX = 14;
  EXPECT_FALSE(FitsGlyphAtlasFile(atlas));
  EXPECT_EQ(GlyphAtlasFileBytes(atlas), "");
  atlas = SmallGlyphAtlas("", 11, false);
  EXPECT_EQ(GlyphAtlasFileBytes(atlas), "");
  atlas = SmallGlyphAtlas("MS Sans Serif", 11, false);
  atlas.image.Pixels.pop_back();
  EXPECT_EQ(GlyphAtlasFileBytes(atlas), "");
}

}  // namespace
}  // namespace vantrel
