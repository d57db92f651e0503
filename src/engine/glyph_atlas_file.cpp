// Writing and reading glyph atlas files, every size and offset of a file checked before use.
#include "engine/glyph_atlas_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "base/whole_file.h"

namespace vantrel {
namespace {

// Turns a glyph atlas into a checksummed run of bytes and back. Both directions pass the same
// layout check: the writer before it emits a byte, the parser after the header and glyph table and
// before it allocates the picture. The writer gathers everything in one string and ends it with
// that string's CRC; the parser compares the CRC first, then reads the fields in the order they
// were written. Its reader remembers a read past the end, so one test after the table covers all
// reads up to there.
constexpr std::string_view kMagic = "VTGLYPHS";
constexpr unsigned kVersion = 1;
constexpr unsigned kBoldFlag = 1;
// The magic's 8 bytes, ten 16-bit numbers and one 32-bit number: 8 + 20 + 4.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kGlyphBytes = 14;
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMaxFileBytes =
    kMaxAtlasPixels + kHeaderBytes + 2 * kMaxAtlasNameBytes + kGlyphCount * kGlyphBytes + 4;

// CRC-32 (the polynomial of zlib and PNG).
std::uint32_t Crc32(std::string_view bytes) {
  // Built on the first call: each entry is one byte value carried through eight single-bit steps,
  // so the loop below advances a byte at a time.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char b : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(b)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Refuses bytes 0 to 31 and 127. The unsigned cast keeps bytes from 128 up, negative where char is
// signed, out of the test below 32. An empty name passes.
bool Printable(const std::string& name) {
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return false;
  }
  return true;
}

// Rectangles that only share an edge do not overlap: one at x 0 of width 5 and one at x 5 fail 5 <
// 0 + 5. A glyph without area overlaps nothing, wherever it is placed.
bool Overlap(const TGlyph& a, const TGlyph& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 &&
         a.atlasX < b.atlasX + b.width && b.atlasX < a.atlasX + a.width &&
         a.atlasY < b.atlasY + b.height && b.atlasY < a.atlasY + a.height;
}

// Everything FitsGlyphAtlasFile checks but the picture's bytes: what the reader checks before it
// makes the picture.
bool LayoutFits(const TGlyphAtlas& a) {
  if (a.charHeight < 1 || a.charHeight > kMaxAtlasCharHeight) return false;
  if (a.faceName.empty() || a.faceName.size() > kMaxAtlasNameBytes || !Printable(a.faceName)) {
    return false;
  }
  if (a.sourceFile.size() > kMaxAtlasNameBytes || !Printable(a.sourceFile)) return false;
  const TGLImage& image = a.image;
  if (image.Layout != TPixelLayout::coverage) return false;
  if (image.Width < 1 || image.Width > kMaxAtlasSide || image.Height < 1 ||
      image.Height > kMaxAtlasSide) {
    return false;
  }
  const std::size_t pixels =
      static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
  if (pixels > kMaxAtlasPixels) return false;
  // A height of 32 gives 4 * 32 + 64 = 192. The greatest height, 1024, gives 4160, which still
  // fits the file's signed 16-bit fields.
  const int reach = 4 * a.charHeight + 64;
  const auto near = [reach](int v) { return v >= -reach && v <= reach; };
  if (!near(a.ascent)) return false;
  for (const TGlyph& g : a.glyphs) {
    if (g.width < 0 || g.height < 0 || g.atlasX < 0 || g.atlasY < 0) return false;
    // Subtracting the offset, known by now not to be negative, cannot overflow as adding it to the
    // width could. An offset past the picture leaves negative room, which refuses even a glyph of
    // no width.
    if (g.width > image.Width - g.atlasX || g.height > image.Height - g.atlasY) return false;
    if (!near(g.left) || !near(g.top) || !near(g.advance)) return false;
  }
  // Glyphs do not overlap in an atlas the rasteriser made, so a file has one way to hold an
  // atlas, and its coverage is no larger than the picture.
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    for (std::size_t j = i + 1; j < a.glyphs.size(); ++j) {
      if (Overlap(a.glyphs[i], a.glyphs[j])) return false;
    }
  }
  return true;
}

// Counts area, so it equals the stored bytes. After LayoutFits the sum is at most kMaxAtlasPixels
// and fits 32 bits.
std::size_t CoverageBytes(const TGlyphAtlas& a) {
  std::size_t covered = 0;
  for (const TGlyph& g : a.glyphs) {
    covered += static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
  }
  return covered;
}

class TWriter {
 public:
  // Keeps the low 16 bits, so a negative number is stored in two's complement: -3 becomes FD FF,
  // which S16 reads back as -3. Larger values would be cut silently; the layout check has to come
  // first.
  void U16(int v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<char>(u & 0xFFu));
    out.push_back(static_cast<char>(u >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<char>((v >> shift) & 0xFFu));
  }
  std::string out;
};

// Reads numbers and runs of bytes from the front of the file; a read past its end reads zero and
// marks the reader failed.
class TReader {
 public:
  explicit TReader(std::string_view bytes) : bytes_(bytes) {}
  bool Ok() const { return ok_; }
  std::size_t Left() const { return bytes_.size() - pos_; }

  std::string_view Bytes(std::size_t n) {
    // Failure sticks: later reads return nothing even where bytes remain. Comparing with Left()
    // avoids a sum of position and length that could wrap.
    if (!ok_ || n > Left()) {
      ok_ = false;
      return {};
    }
    const std::string_view run = bytes_.substr(pos_, n);
    pos_ += n;
    return run;
  }
  unsigned U16() {
    const std::string_view b = Bytes(2);
    if (b.size() != 2) return 0;
    return static_cast<unsigned>(static_cast<std::uint8_t>(b[0])) |
           static_cast<unsigned>(static_cast<std::uint8_t>(b[1])) << 8;
  }
  int S16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16())); }
  std::uint32_t U32() {
    // Read in its own statement because the operands of | have no fixed order, and the low half
    // must come first.
    const std::uint32_t low = U16();
    return low | static_cast<std::uint32_t>(U16()) << 16;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string GlyphAtlasFileName(const std::string& faceName, int charHeight, bool bold) {
  std::string name;
  for (const char ch : faceName) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
      name += ch;
    } else if (ch >= 'A' && ch <= 'Z') {
      name += static_cast<char>(ch - 'A' + 'a');
    } else {
      // Works byte by byte, so a letter stored as two UTF-8 bytes becomes two dashes.
      name += '-';
    }
  }
  return name + "-" + std::to_string(charHeight) + (bold ? "-bold" : "") + ".glyphs";
}

bool FitsGlyphAtlasFile(const TGlyphAtlas& atlas) {
  return LayoutFits(atlas) &&
         atlas.image.Pixels.size() == static_cast<std::size_t>(atlas.image.Width) *
                                          static_cast<std::size_t>(atlas.image.Height);
}

std::string GlyphAtlasFileBytes(const TGlyphAtlas& a) {
  // Empty cannot be mistaken for a file, which has at least a header and a checksum.
  if (!FitsGlyphAtlasFile(a)) return {};
  TWriter w;
  w.out = kMagic;
  w.U16(kVersion);
  w.U16(a.bold ? kBoldFlag : 0);
  w.U16(a.charHeight);
  w.U16(a.ascent);
  w.U16(kFirstGlyphChar);
  w.U16(kGlyphCount);
  w.U16(a.image.Width);
  w.U16(a.image.Height);
  w.U16(static_cast<int>(a.faceName.size()));
  w.U16(static_cast<int>(a.sourceFile.size()));
  w.U32(static_cast<std::uint32_t>(CoverageBytes(a)));
  w.out += a.faceName;
  w.out += a.sourceFile;
  for (const TGlyph& g : a.glyphs) {
    for (const int v : {g.atlasX, g.atlasY, g.width, g.height, g.left, g.top, g.advance}) w.U16(v);
  }
  for (const TGlyph& g : a.glyphs) {
    for (int y = 0; y < g.height; ++y) {
      // In a picture 256 wide, row 2 of a glyph at (10, 3) starts at (3 + 2) * 256 + 10 = 1290.
      const auto row = a.image.Pixels.begin() + (g.atlasY + y) * a.image.Width + g.atlasX;
      w.out.append(row, row + g.width);
    }
  }
  // The checksum is worked out before U32 appends to the string, so it does not cover itself.
  w.U32(Crc32(w.out));
  // A member is not moved out by a plain return; without the move the whole file would be copied.
  return std::move(w.out);
}

TFileStatus ParseGlyphAtlasFile(std::string_view bytes, TGlyphAtlas& a) {
  // Keeps the subtraction below from wrapping on a short file.
  if (bytes.size() < kHeaderBytes + kChecksumBytes) return TFileStatus::damaged;
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  if (TReader(bytes.substr(body.size())).U32() != Crc32(body)) return TFileStatus::damaged;

  TReader r(body);
  if (r.Bytes(kMagic.size()) != kMagic || r.U16() != kVersion) return TFileStatus::damaged;
  const unsigned flags = r.U16();
  if ((flags & ~kBoldFlag) != 0) return TFileStatus::damaged;
  a.bold = (flags & kBoldFlag) != 0;
  a.charHeight = static_cast<int>(r.U16());
  a.ascent = r.S16();
  if (r.U16() != kFirstGlyphChar || r.U16() != kGlyphCount) return TFileStatus::damaged;
  a.image = TGLImage{};
  a.image.Layout = TPixelLayout::coverage;
  a.image.Width = static_cast<int>(r.U16());
  a.image.Height = static_cast<int>(r.U16());
  const std::size_t faceBytes = r.U16();
  const std::size_t sourceBytes = r.U16();
  const std::uint32_t coverageBytes = r.U32();
  // A length can claim up to 65535 bytes, but Bytes hands out no more than the file holds, and
  // LayoutFits then applies the name limit.
  a.faceName = r.Bytes(faceBytes);
  a.sourceFile = r.Bytes(sourceBytes);
  for (TGlyph& g : a.glyphs) {
    g.atlasX = static_cast<int>(r.U16());
    g.atlasY = static_cast<int>(r.U16());
    g.width = static_cast<int>(r.U16());
    g.height = static_cast<int>(r.U16());
    g.left = r.S16();
    g.top = r.S16();
    g.advance = r.S16();
  }
  // The order matters: the areas are summed only once the layout is known to fit. The bytes left
  // must equal both the stated and the summed coverage, so the row reads below can neither run
  // short nor leave a tail.
  if (!r.Ok() || !LayoutFits(a) || CoverageBytes(a) != coverageBytes || r.Left() != coverageBytes) {
    return TFileStatus::damaged;
  }
  a.image.Pixels.assign(
      static_cast<std::size_t>(a.image.Width) * static_cast<std::size_t>(a.image.Height), 0);
  for (const TGlyph& g : a.glyphs) {
    for (int y = 0; y < g.height; ++y) {
      const std::string_view row = r.Bytes(static_cast<std::size_t>(g.width));
      std::copy(row.begin(), row.end(),
                a.image.Pixels.begin() + (g.atlasY + y) * a.image.Width + g.atlasX);
    }
  }
  return r.Ok() && r.Left() == 0 ? TFileStatus::ok : TFileStatus::damaged;
}

TFileStatus ReadGlyphAtlasFile(IFileLayer& files, const std::string& path, TGlyphAtlas& atlas) {
  const TFileContents contents = ReadWholeFile(files, path, kMaxFileBytes);
  // On a failed read the atlas is left untouched.
  if (contents.status != TFileStatus::ok) return contents.status;
  return ParseGlyphAtlasFile(contents.bytes, atlas);
}

}  // namespace vantrel
