// Rasterising with FreeType into one atlas, the face looked up through fontconfig: the desktop's
// rasteriser, over the libraries loaded for the time fonts are made.
#include "engine/font_rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/whole_file.h"
#include "engine/font_libraries.h"

namespace vantrel {
namespace {

// Empty pixels around each glyph in the atlas, so that filtering never picks up a neighbour.
constexpr int kPad = 1;
// Font files larger than this are refused before a byte is read into memory.
constexpr std::size_t kMaxFontFileBytes = std::size_t{1} << 28;

// Asks fontconfig for the face, falling back to the plain sans-serif where it is missing.
std::string MatchFontFile(const TFontLibraries& fc, const std::string& face, bool bold,
                          int& index) {
  index = 0;
  FcPattern* pattern = fc.FcPatternCreate();
  if (pattern == nullptr) return {};
  fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc.FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  fc.FcConfigSubstitute(fc.Config(), pattern, FcMatchPattern);
  fc.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.FcFontMatch(fc.Config(), pattern, &result);
  std::string file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (fc.FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    fc.FcPatternGetInteger(match, FC_INDEX, 0, &index);
    fc.FcPatternDestroy(match);
  }
  fc.FcPatternDestroy(pattern);
  return file;
}

// Coverage (0..255) of pixel (x, y) of a rendered glyph bitmap.
std::uint8_t Coverage(const FT_Bitmap& b, unsigned x, unsigned y) {
  const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
  if (b.pixel_mode == FT_PIXEL_MODE_MONO) return ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 255 : 0;
  const unsigned grays = b.num_grays > 1 ? b.num_grays - 1u : 255u;
  return static_cast<std::uint8_t>(row[x] * 255u / grays);
}

// Rasterises face `index` of `fontFile`; false (with a reason) when it is no usable face.
bool RasteriseFile(const TFontLibraries& ft, const std::string& fontFile, int index,
                   TGlyphAtlas& atlas, std::string& why) {
  if (fontFile.empty()) {
    why = kNoFontFile;
    return false;
  }
  // The file is read through the file layer; FreeType reads the face from its bytes, which
  // outlive the face.
  const TFileContents contents = ReadWholeFile(PosixFileLayer(), fontFile, kMaxFontFileBytes);
  if (contents.status != TFileStatus::ok) {
    why = "cannot load " + fontFile;
    return false;
  }
  FT_Library library = nullptr;
  if (ft.FT_Init_FreeType(&library) != 0) {
    why = "FreeType did not start";
    return false;
  }
  FT_Face face = nullptr;
  if (ft.FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(contents.bytes.data()),
                            static_cast<FT_Long>(contents.bytes.size()), index, &face) != 0) {
    ft.FT_Done_FreeType(library);
    why = fontFile + " cannot be read as a font";
    return false;
  }

  // The character cell (ascender + descender) is to be charHeight pixels high.
  const int charHeight = atlas.charHeight;
  bool sized = false;
  if (FT_IS_SCALABLE(face)) {
    const long span = face->ascender - face->descender;
    const double unitsPerCell = span > 0 ? static_cast<double>(span) : face->units_per_EM;
    const double em = charHeight * static_cast<double>(face->units_per_EM) / unitsPerCell;
    // At 72 dots per inch a point is a pixel.
    sized = ft.FT_Set_Char_Size(face, 0, std::lround(em * 64.0), 72, 72) == 0;
    atlas.ascent = static_cast<int>(std::lround(charHeight * face->ascender / unitsPerCell));
  } else if (face->num_fixed_sizes > 0) {
    sized = ft.FT_Select_Size(face, 0) == 0;
    atlas.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  }
  if (!sized) {
    ft.FT_Done_Face(face);
    ft.FT_Done_FreeType(library);
    why = fontFile + " has no size that can be drawn";
    return false;
  }

  // Where only a regular face exists, bold is thickened from it.
  const bool synthBold = atlas.bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  std::array<std::vector<std::uint8_t>, kGlyphCount> bitmaps;
  for (int c = kFirstGlyphChar; c <= kLastGlyphChar; ++c) {
    TGlyph& g = atlas.glyphs[static_cast<std::size_t>(c - kFirstGlyphChar)];
    g = {};
    if (ft.FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) !=
        0) {
      continue;
    }
    FT_GlyphSlot slot = face->glyph;
    if (synthBold) ft.FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        ft.FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) {
      continue;
    }
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& b = slot->bitmap;
    if (b.pitch <= 0 ||
        (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO)) {
      continue;
    }
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    auto& pixels = bitmaps[static_cast<std::size_t>(c - kFirstGlyphChar)];
    pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (unsigned y = 0; y < b.rows; ++y) {
      for (unsigned x = 0; x < b.width; ++x) pixels[y * b.width + x] = Coverage(b, x, y);
    }
  }
  ft.FT_Done_Face(face);
  ft.FT_Done_FreeType(library);

  // Shelf packing: glyphs left to right in rows of the atlas width.
  const int atlasWidth = charHeight <= 20 ? 256 : 512;
  int x = kPad, y = kPad, shelf = 0;
  for (TGlyph& g : atlas.glyphs) {
    if (x + g.width + kPad > atlasWidth) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    g.atlasX = x;
    g.atlasY = y;
    x += g.width + kPad;
    shelf = std::max(shelf, g.height);
  }
  TGLImage& image = atlas.image;
  image.Width = atlasWidth;
  image.Height = (y + shelf + kPad + 3) / 4 * 4;
  image.Layout = TPixelLayout::coverage;
  image.Pixels.assign(static_cast<std::size_t>(image.Width * image.Height), 0);
  for (std::size_t i = 0; i < atlas.glyphs.size(); ++i) {
    const TGlyph& g = atlas.glyphs[i];
    for (int gy = 0; gy < g.height; ++gy) {
      std::copy_n(
          &bitmaps[i][static_cast<std::size_t>(gy * g.width)], g.width,
          &image.Pixels[static_cast<std::size_t>((g.atlasY + gy) * image.Width + g.atlasX)]);
    }
  }
  image.Changed();
  atlas.sourceFile = fontFile;
  return true;
}

}  // namespace

struct TFontRasteriser::TImpl {
  // Loaded on first need: fonts that all come from atlas files never load them.
  const TFontLibraries& Libraries() {
    if (!libraries) libraries.emplace();
    return *libraries;
  }
  std::optional<TFontLibraries> libraries;
};

TFontRasteriser::TFontRasteriser() : impl_(std::make_unique<TImpl>()) {}

TFontRasteriser::~TFontRasteriser() = default;

bool TFontRasteriser::Ok() const {
  return impl_->Libraries().Ok();
}

const std::string& TFontRasteriser::Why() const {
  return impl_->Libraries().Why();
}

std::string TFontRasteriser::Rasterise(const std::string& faceName, int charHeight, bool bold,
                                       const std::string& fontFile, TGlyphAtlas& atlas) const {
  atlas.faceName = faceName;
  atlas.charHeight = charHeight;
  atlas.bold = bold;
  if (charHeight <= 0) return "the character height is not positive";
  const TFontLibraries& libraries = impl_->Libraries();
  if (!libraries.Ok()) return libraries.Why();
  int index = 0;
  const std::string file =
      fontFile.empty() ? MatchFontFile(libraries, faceName, bold, index) : fontFile;
  std::string why;
  if (RasteriseFile(libraries, file, index, atlas, why)) return {};
  return why.empty() ? std::string("unknown error") : why;
}

}  // namespace vantrel
