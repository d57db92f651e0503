// Checked BMP decoding (uncompressed 8/24/32-bit) and 24-bit encoding.
#include "engine/bmp_image.h"

#include <array>

#include "base/whole_file.h"

namespace vantrel {
namespace {

// Turns BMP bytes into RGBA rows and back. Decoding goes in one direction: the header fields are
// read and bounded first, then the channel masks or the palette are prepared, then the pixel range
// is checked, and only after that are the pixels copied into a local picture that replaces the
// caller's. Each check relies on the ones before it, so their order matters. Loading from disk
// adds a size-limited read in front of the decoder, and encoding writes a fixed 54-byte header
// followed by padded rows.
constexpr std::size_t kFileHeaderSize = 14;
// Files larger than this are refused before a byte is read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 28;

// The two bit-field kinds bring their own channel masks. They are accepted below only together
// with 32 bits per pixel.
enum : std::uint32_t { kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Builds the value from single bytes, so neither the host's byte order nor the alignment of `p`
// matters: 0x28 0x00 gives 40. The caller has checked that the bytes are there.
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Width and height are signed in the longer headers, and a negative height carries meaning: it
// marks rows stored from the top.
std::int32_t I32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(U32(p));
}

// Returns false in every case, so that a check can refuse and explain in one return statement.
bool Fail(std::string* why, const char* message) {
  if (why != nullptr) *why = message;
  return false;
}

// One colour channel of a 32-bit bit-field pixel: where it sits and how wide it is.
struct TChannel {
  int shift = 0;
  std::uint32_t max = 0;  // the mask shifted down; 0 for an absent channel

  static bool From(std::uint32_t mask, TChannel& out) {
    out = {};
    // An absent channel is valid and reads as 0. Without this exit the loop below would never find
    // a set bit and never end.
    if (mask == 0) return true;
    while ((mask & 1u) == 0) {
      mask >>= 1;
      ++out.shift;
    }
    // A channel must be one run of bits, or scaling it would mix unrelated bits.
    if ((mask & (mask + 1)) != 0) return false;
    out.max = mask;
    return true;
  }
  // Scales the channel to 0..255, rounding to nearest. A five-bit channel has max 31, so 16
  // becomes (4080 + 15) / 31 = 132. The product is 64 bits wide because a channel may use up to 32
  // bits.
  std::uint8_t Read(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel >> shift) & max;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, TGLImage& out, std::string* why) {
  // The four bytes past the file header hold the info header's size, which is read before anything
  // else is known about the length.
  if (data == nullptr || size < kFileHeaderSize + 4) return Fail(why, "file too short");
  if (data[0] != 'B' || data[1] != 'M') return Fail(why, "not a BMP file");
  const std::uint32_t pixelOffset = U32(data + 10);
  const std::uint32_t infoSize = U32(data + kFileHeaderSize);
  const bool core = infoSize == 12;
  // Only these sizes pass, so every field read below lies inside the header once the next check
  // has found it whole.
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 &&
      infoSize != 124) {
    return Fail(why, "unknown BMP header");
  }
  if (kFileHeaderSize + infoSize > size) return Fail(why, "header beyond the end of the file");
  const std::uint8_t* info = data + kFileHeaderSize;

  std::int64_t width = 0, height = 0;
  std::uint16_t planes = 0, bits = 0;
  std::uint32_t compression = kBiRgb, colorsUsed = 0;
  if (core) {
    width = U16(info + 4);
    height = U16(info + 6);
    planes = U16(info + 8);
    bits = U16(info + 10);
  } else {
    width = I32(info + 4);
    height = I32(info + 8);
    planes = U16(info + 12);
    bits = U16(info + 14);
    compression = U32(info + 16);
    colorsUsed = U32(info + 32);
  }
  if (planes != 1) return Fail(why, "bad plane count");
  const bool topDown = height < 0;
  // Held in 64 bits, the height can be negated even when it is the lowest 32-bit value.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return Fail(why, "empty picture");
  if (width > kBmpMaxSide || height > kBmpMaxSide || width * height > kBmpMaxPixels) {
    return Fail(why, "picture too large");
  }

  // Where the optional bit masks and the palette sit: right after the info header.
  std::size_t tableStart = kFileHeaderSize + infoSize;
  std::array<TChannel, 3> channels;
  if (bits == 32 && (compression == kBiBitfields || compression == kBiAlphaBitfields)) {
    const std::uint8_t* masks = info + 40;
    // A 40-byte header has its masks behind it, and they push the table start on by 12 or 16
    // bytes; the longer headers contain them at the same offset of 40.
    if (infoSize == 40) {
      const std::size_t maskBytes = compression == kBiAlphaBitfields ? 16 : 12;
      if (tableStart + maskBytes > size) return Fail(why, "bit masks beyond the end of the file");
      masks = data + tableStart;
      tableStart += maskBytes;
    }
    for (int c = 0; c < 3; ++c) {
      if (!TChannel::From(U32(masks + 4 * c), channels[static_cast<std::size_t>(c)])) {
        return Fail(why, "bad bit mask");
      }
    }
  } else if (compression != kBiRgb) {
    return Fail(why, "compressed BMP not supported");
  } else if (bits == 32) {
    TChannel::From(0x00FF0000u, channels[0]);
    TChannel::From(0x0000FF00u, channels[1]);
    TChannel::From(0x000000FFu, channels[2]);
  } else if (bits != 24 && bits != 8) {
    return Fail(why, "unsupported bit depth");
  }

  // All 256 entries exist and start black, so a pixel index beyond a short palette still reads a
  // valid entry.
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  if (bits == 8) {
    const std::size_t entrySize = core ? 3 : 4;
    // Zero stands for the full 256 entries. The short header has no count field, so it takes this
    // path too.
    const std::size_t count = colorsUsed == 0 ? 256 : colorsUsed;
    if (count > 256) return Fail(why, "bad palette size");
    if (tableStart + count * entrySize > size)
      return Fail(why, "palette beyond the end of the file");
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = data + tableStart + i * entrySize;
      palette[i] = {e[2], e[1], e[0]};
    }
    tableStart += count * entrySize;
  }

  // Rows are padded to four bytes: 3 pixels of 24 bits need 9 bytes and have a stride of 12.
  const std::int64_t rowBytes = (width * bits + 7) / 8;
  const std::int64_t stride = ((width * bits + 31) / 32) * 4;
  if (pixelOffset < tableStart) return Fail(why, "pixel data overlaps the headers");
  // The last row's padding may be missing; its pixels may not.
  if (static_cast<std::int64_t>(pixelOffset) + stride * (height - 1) + rowBytes >
      static_cast<std::int64_t>(size)) {
    return Fail(why, "pixel data beyond the end of the file");
  }

  TGLImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Pixels.resize(static_cast<std::size_t>(width * height * 4));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t fileRow = topDown ? y : height - 1 - y;
    const std::uint8_t* src = data + pixelOffset + fileRow * stride;
    std::uint8_t* dst = image.Pixels.data() + y * width * 4;
    for (std::int64_t x = 0; x < width; ++x, dst += 4) {
      if (bits == 24) {
        const std::uint8_t* p = src + x * 3;
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
      } else if (bits == 32) {
        const std::uint32_t pixel = U32(src + x * 4);
        dst[0] = channels[0].Read(pixel);
        dst[1] = channels[1].Read(pixel);
        dst[2] = channels[2].Read(pixel);
      } else {
        const auto& entry = palette[src[x]];
        dst[0] = entry[0];
        dst[1] = entry[1];
        dst[2] = entry[2];
      }
      dst[3] = 255;
    }
  }
  out = std::move(image);
  return true;
}

TFileStatus LoadBmpFile(IFileLayer& files, const std::string& path, TGLImage& out) {
  const TFileContents file = ReadWholeFile(files, path, kMaxFileBytes);
  if (file.status != TFileStatus::ok) return file.status;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  // The decoder's reason is not asked for here; an empty file also ends as `damaged`.
  return DecodeBmp(bytes, file.bytes.size(), out) ? TFileStatus::ok : TFileStatus::damaged;
}

// Reads four bytes a pixel without looking at the layout, so the picture must hold Width * Height
// * 4 bytes.
std::vector<std::uint8_t> EncodeBmp24(const TGLImage& image) {
  const std::size_t w = static_cast<std::size_t>(image.Width);
  const std::size_t h = static_cast<std::size_t>(image.Height);
  const std::size_t stride = (w * 3 + 3) / 4 * 4;
  const std::size_t offset = kFileHeaderSize + 40;
  // Zero filling supplies the row padding and the header fields not written below, among them the
  // compression, where 0 means none.
  std::vector<std::uint8_t> out(offset + stride * h, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFFu);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, static_cast<std::uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  // A positive height declares rows from the bottom up, which is why the loop below takes the
  // picture's last row first.
  put32(22, static_cast<std::uint32_t>(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<std::uint32_t>(stride * h));
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = image.Pixels.data() + (h - 1 - y) * w * 4;
    std::uint8_t* dst = out.data() + offset + y * stride;
    for (std::size_t x = 0; x < w; ++x) {
      dst[3 * x + 0] = src[4 * x + 2];
      dst[3 * x + 1] = src[4 * x + 1];
      dst[3 * x + 2] = src[4 * x + 0];
    }
  }
  return out;
}

}  // namespace vantrel
