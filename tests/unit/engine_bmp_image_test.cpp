// BMP decoding of the supported layouts, refusal of damaged or hostile files, and encoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/bmp_image.h"
#include "faulty_file_layer.h"

namespace vantrel {
namespace {

using TBytes = std::vector<std::uint8_t>;

void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte info header; `table` (masks or palette) follows the header and
// `pixels` (rows exactly as stored) follow the table.
TBytes MakeBmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
               const TBytes& table, const TBytes& pixels, std::uint32_t colorsUsed = 0) {
  TBytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 10, static_cast<std::uint32_t>(54 + table.size()));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(bits));
  Put32(b, 30, compression);
  Put32(b, 46, colorsUsed);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// Decodes from a heap block of exactly the data's size, so that the sanitizer sees any read
// past its end.
bool Decode(const TBytes& bytes, TGLImage& out) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return DecodeBmp(exact.get(), bytes.size(), out);
}

using TRgba = std::array<std::uint8_t, 4>;
TRgba PixelAt(const TGLImage& img, int x, int y) {
  const std::size_t i = static_cast<std::size_t>((y * img.Width + x) * 4);
  return {img.Pixels[i], img.Pixels[i + 1], img.Pixels[i + 2], img.Pixels[i + 3]};
}

// The same 2 x 2 picture in every layout: red, green on top; blue, white below.
const TRgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

struct TLayoutCase {
  const char* name;
  TBytes bytes;
};

std::vector<TLayoutCase> LayoutCases() {
  // 24-bit rows are 6 bytes plus 2 of padding; BGR order; bottom row first.
  const TBytes rows24 = {255, 0, 0,   255, 255, 255, 0, 0,   // blue, white
                         0,   0, 255, 0,   255, 0,   0, 0};  // red, green
  // 32-bit BGRX, stored top row first (negative height).
  const TBytes rows32 = {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, 255, 255, 255, 9};
  // Bit fields RGBX with 8-bit channels at unusual places: R in the low byte.
  const TBytes masks = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
  const TBytes rowsFields = {0,   0, 255, 0, 255, 255, 255, 0,   // blue, white (bottom)
                             255, 0, 0,   0, 0,   255, 0,   0};  // red, green
  // 8-bit palette of four entries (BGRX); rows padded to 4 bytes.
  const TBytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  const TBytes rows8 = {2, 3, 0, 0, 0, 1, 0, 0};
  return {
      {"24-bit bottom-up", MakeBmp(2, 2, 24, 0, {}, rows24)},
      {"32-bit top-down", MakeBmp(2, -2, 32, 0, {}, rows32)},
      {"32-bit bit fields", MakeBmp(2, 2, 32, 3, masks, rowsFields)},
      {"8-bit palette", MakeBmp(2, 2, 8, 0, palette, rows8, 4)},
  };
}

TEST(BmpDecode, EveryLayoutGivesTheSamePictureTopRowFirstAndOpaque) {
  for (const TLayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    TGLImage img;
    ASSERT_TRUE(Decode(c.bytes, img));
    ASSERT_EQ(img.Width, 2);
    ASSERT_EQ(img.Height, 2);
    EXPECT_EQ(PixelAt(img, 0, 0), kRed);
    EXPECT_EQ(PixelAt(img, 1, 0), kGreen);
    EXPECT_EQ(PixelAt(img, 0, 1), kBlue);
    EXPECT_EQ(PixelAt(img, 1, 1), kWhite);
  }
}

TEST(BmpDecode, EveryShortenedFileFailsUntilThePixelsAreComplete) {
  // 3 x 2 at 24 bits: rows of 9 bytes padded to 12; the last row's padding may be missing.
  const TBytes full = MakeBmp(3, 2, 24, 0, {}, TBytes(24, 7));
  const std::size_t needed = 54 + 12 + 9;
  for (std::size_t n = 0; n <= full.size(); ++n) {
    TGLImage img;
    EXPECT_EQ(Decode(TBytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)), img),
              n >= needed)
        << n << " bytes";
  }
}

TEST(BmpDecode, DamagedOrHostileHeadersAreRefusedAndLeaveTheImageAlone) {
  const TBytes good = MakeBmp(2, 2, 24, 0, {}, TBytes(16, 0));
  using TEdit = std::function<void(TBytes&)>;
  const std::pair<const char*, TEdit> cases[] = {
      {"empty file", [](TBytes& b) { b.clear(); }},
      {"wrong magic", [](TBytes& b) { b[0] = 'P'; }},
      {"unknown info header size", [](TBytes& b) { Put32(b, 14, 41); }},
      {"info header beyond the end", [](TBytes& b) { Put32(b, 14, 124); }},
      {"zero width", [](TBytes& b) { Put32(b, 18, 0); }},
      {"zero height", [](TBytes& b) { Put32(b, 22, 0); }},
      {"negative width", [](TBytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-2)); }},
      {"absurd width", [](TBytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"most negative height", [](TBytes& b) { Put32(b, 22, 0x80000000u); }},
      {"too many pixels within the side limit",
       [](TBytes& b) {
         Put32(b, 18, kBmpMaxSide);
         Put32(b, 22, kBmpMaxSide);
       }},
      {"large but truncated", [](TBytes& b) { Put32(b, 18, 4000); }},
      {"pixel offset beyond the end", [](TBytes& b) { Put32(b, 10, 0xFFFFFFF0u); }},
      {"pixel offset inside the headers", [](TBytes& b) { Put32(b, 10, 20); }},
      {"two planes", [](TBytes& b) { Put16(b, 26, 2); }},
      {"16 bits per pixel", [](TBytes& b) { Put16(b, 28, 16); }},
      {"4 bits per pixel", [](TBytes& b) { Put16(b, 28, 4); }},
      {"0 bits per pixel", [](TBytes& b) { Put16(b, 28, 0); }},
      {"run-length compressed", [](TBytes& b) { Put32(b, 30, 1); }},
      {"8-bit palette larger than 256",
       [](TBytes& b) {
         Put16(b, 28, 8);
         Put32(b, 46, 100000);
       }},
      {"8-bit palette beyond the end", [](TBytes& b) { Put16(b, 28, 8); }},
      {"bit fields with a split mask",
       [](TBytes& b) {
         Put16(b, 28, 32);
         Put32(b, 30, 3);
         const TBytes masks = {0x0F, 0xF0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
         b.insert(b.begin() + 54, masks.begin(), masks.end());
         Put32(b, 10, 66);
       }},
  };
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    TBytes bytes = good;
    edit(bytes);
    TGLImage img;
    img.Width = 5;
    const std::uint64_t id = img.Id();
    std::string why;
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    EXPECT_FALSE(DecodeBmp(exact.get(), bytes.size(), img, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(img.Width, 5);
    EXPECT_EQ(img.Id(), id);
  }
}

TEST(BmpEncode, RoundTripKeepsEveryPixelOfAnOddWidth) {
  TGLImage src;
  src.Width = 5;
  src.Height = 3;
  for (int i = 0; i < src.Width * src.Height; ++i) {
    src.Pixels.insert(src.Pixels.end(),
                      {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13),
                       static_cast<std::uint8_t>(i * 7 + 3), 255});
  }
  const TBytes bytes = EncodeBmp24(src);
  EXPECT_EQ(bytes.size(), 54u + 16u * 3u);  // 15 bytes a row, padded to 16
  TGLImage back;
  const std::uint64_t before = back.Id();
  ASSERT_TRUE(Decode(bytes, back));
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(back.Height, 3);
  EXPECT_EQ(back.Pixels, src.Pixels);
  EXPECT_NE(back.Id(), before) << "new pixels, a new id";
  EXPECT_NE(back.Id(), src.Id());
}

// Loading from disk reports the one file status: what the read found, or `damaged` for bytes
// that are no picture. Anything but `ok` leaves the image as it was.
TEST(BmpLoad, EachOutcomeOfTheReadIsItsOwnStatus) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vantrel_bmp_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.bmp");
  auto write = [&](const char* name, const TBytes& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  TGLImage plain;
  plain.Width = 2;
  plain.Height = 1;
  plain.Pixels.assign(8, 255);
  write("good.bmp", EncodeBmp24(plain));
  TBytes truncated = EncodeBmp24(plain);
  truncated.resize(truncated.size() - 3);
  write("truncated.bmp", truncated);

  struct TCase {
    const char* name;
    std::optional<test_support::TFileCall> failing;
    std::optional<long long> reportedSize;
    TFileStatus status;
  };
  const TCase cases[] = {
      {"good.bmp", {}, {}, TFileStatus::ok},
      {"absent.bmp", {}, {}, TFileStatus::missing},
      {"folder.bmp", {}, {}, TFileStatus::failed},
      {"truncated.bmp", {}, {}, TFileStatus::damaged},
      {"good.bmp", test_support::TFileCall::openForReading, {}, TFileStatus::failed},
      {"good.bmp", {}, (1ll << 28) + 1, TFileStatus::tooLarge},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TFaultyFileLayer files;
    files.failing = c.failing;
    files.reportedSize = c.reportedSize;
    TGLImage img;
    EXPECT_EQ(LoadBmpFile(files, (dir / c.name).string(), img), c.status);
    EXPECT_EQ(img.Width, c.status == TFileStatus::ok ? 2 : 0);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
