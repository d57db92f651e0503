// Bitmap fonts: face lookup through fontconfig, rasterising with FreeType into one atlas, layout.
#include "engine/bitmap_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/error_report.h"
#include "base/whole_file.h"
#include "engine/font_libraries.h"

namespace vantrel {
namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 125;
constexpr int kGlyphCount = kLastChar - kFirstChar + 1;
// Empty pixels around each glyph in the atlas, so that filtering never picks up a neighbour.
constexpr int kPad = 1;
// Font files larger than this are refused before a byte is read into memory.
constexpr std::size_t kMaxFontFileBytes = std::size_t{1} << 28;

constexpr const char* kNoFontFile = "no font file was found";

bool Drawable(unsigned char c) {
  return c >= kFirstChar && c <= kLastChar;
}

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

}  // namespace

struct TGLWindowsBitmapFont::TImpl {
  struct TGlyph {
    int atlasX = 0, atlasY = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offset from the pen on the baseline, y up
    int advance = 0;
  };

  bool attempted = false;
  std::string file;
  TGLImage atlasImage;
  std::array<TGlyph, kGlyphCount> glyphs{};
  int ascent = 0;  // baseline below the top of the character cell

  // Loads and rasterises; false (with a reason) when no usable face was found.
  bool Load(const TFontLibraries& ft, const std::string& fontFile, int index, int charHeight,
            bool bold, std::string& why);
};

bool TGLWindowsBitmapFont::TImpl::Load(const TFontLibraries& ft, const std::string& fontFile,
                                       int index, int charHeight, bool bold, std::string& why) {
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
  bool sized = false;
  if (FT_IS_SCALABLE(face)) {
    const long span = face->ascender - face->descender;
    const double unitsPerCell = span > 0 ? static_cast<double>(span) : face->units_per_EM;
    const double em = charHeight * static_cast<double>(face->units_per_EM) / unitsPerCell;
    // At 72 dots per inch a point is a pixel.
    sized = ft.FT_Set_Char_Size(face, 0, std::lround(em * 64.0), 72, 72) == 0;
    ascent = static_cast<int>(std::lround(charHeight * face->ascender / unitsPerCell));
  } else if (face->num_fixed_sizes > 0) {
    sized = ft.FT_Select_Size(face, 0) == 0;
    ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  }
  if (!sized) {
    ft.FT_Done_Face(face);
    ft.FT_Done_FreeType(library);
    why = fontFile + " has no size that can be drawn";
    return false;
  }

  // Where only a regular face exists, bold is thickened from it.
  const bool synthBold = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  std::array<std::vector<std::uint8_t>, kGlyphCount> bitmaps;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    TGlyph& g = glyphs[static_cast<std::size_t>(c - kFirstChar)];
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
    auto& pixels = bitmaps[static_cast<std::size_t>(c - kFirstChar)];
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
  for (TGlyph& g : glyphs) {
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
  atlasImage.Width = atlasWidth;
  atlasImage.Height = (y + shelf + kPad + 3) / 4 * 4;
  atlasImage.Layout = TPixelLayout::coverage;
  atlasImage.Pixels.assign(static_cast<std::size_t>(atlasImage.Width * atlasImage.Height), 0);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const TGlyph& g = glyphs[i];
    for (int gy = 0; gy < g.height; ++gy) {
      std::copy_n(
          &bitmaps[i][static_cast<std::size_t>(gy * g.width)], g.width,
          &atlasImage
               .Pixels[static_cast<std::size_t>((g.atlasY + gy) * atlasImage.Width + g.atlasX)]);
    }
  }
  atlasImage.Changed();
  file = fontFile;
  return true;
}

TGLWindowsBitmapFont::TGLWindowsBitmapFont(std::string faceName, int charHeight, bool bold)
    : faceName_(std::move(faceName)),
      charHeight_(charHeight),
      bold_(bold),
      impl_(std::make_unique<TImpl>()) {}

TGLWindowsBitmapFont::~TGLWindowsBitmapFont() = default;

void TGLWindowsBitmapFont::EnsureLoaded() {
  if (impl_->attempted) return;
  const TFontLibraries libraries;
  Load(libraries);
}

void TGLWindowsBitmapFont::Load(const TFontLibraries& libraries) {
  const std::string why = LoadUnreported(libraries);
  if (why.empty()) return;
  (ErrorReport != nullptr ? *ErrorReport : StandardErrorReport())
      .Report(FontFailureMessage({{Description(), why}}));
}

std::string TGLWindowsBitmapFont::LoadUnreported(const TFontLibraries& libraries) {
  if (impl_->attempted) return {};
  impl_->attempted = true;
  std::string why;
  if (charHeight_ <= 0) {
    why = "the character height is not positive";
  } else if (!libraries.Ok()) {
    why = libraries.Why();
  } else {
    int index = 0;
    const std::string file =
        fontFile_.empty() ? MatchFontFile(libraries, faceName_, bold_, index) : fontFile_;
    if (impl_->Load(libraries, file, index, charHeight_, bold_, why)) return {};
  }
  UseNoFace();
  return why.empty() ? std::string("unknown error") : why;
}

// Without a face every character still advances the pen, so that layouts keep their shape; its
// quads are empty and nothing is seen.
void TGLWindowsBitmapFont::UseNoFace() {
  const int advance = std::max(1, charHeight_ / 2);
  for (TImpl::TGlyph& g : impl_->glyphs) g = {0, 0, 0, 0, 0, 0, advance};
  impl_->ascent = std::max(0, charHeight_ * 3 / 4);
  impl_->atlasImage.Width = 1;
  impl_->atlasImage.Height = 1;
  impl_->atlasImage.Layout = TPixelLayout::coverage;
  impl_->atlasImage.Pixels.assign(1, 0);
  impl_->atlasImage.Changed();
}

std::string TGLWindowsBitmapFont::Description() const {
  return "\"" + faceName_ + "\" (" + (bold_ ? "bold, " : "") + std::to_string(charHeight_) + " px)";
}

std::string FontFailureMessage(const std::vector<TFontFailure>& failures) {
  // Reasons in the order first met, each with its faces, each face once.
  std::vector<std::pair<std::string, std::vector<std::string>>> byReason;
  std::size_t faces = 0;
  for (const TFontFailure& f : failures) {
    auto reason = std::find_if(byReason.begin(), byReason.end(),
                               [&](const auto& r) { return r.first == f.why; });
    if (reason == byReason.end()) reason = byReason.insert(byReason.end(), {f.why, {}});
    if (std::find(reason->second.begin(), reason->second.end(), f.face) == reason->second.end()) {
      reason->second.push_back(f.face);
      ++faces;
    }
  }
  std::string message = faces == 1 ? "Cannot load the font " : "Cannot load the fonts ";
  bool noFile = false;
  for (std::size_t r = 0; r < byReason.size(); ++r) {
    if (r > 0) message += "; ";
    const std::vector<std::string>& names = byReason[r].second;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) message += i + 1 == names.size() ? " and " : ", ";
      message += names[i];
    }
    message += ": " + byReason[r].first;
    noFile = noFile || byReason[r].first == kNoFontFile;
  }
  message += faces == 1 ? ". Its texts are not shown" : ". Their texts are not shown";
  if (noFile) message += ". Install a font package, such as fonts-dejavu-core, and start again";
  return message;
}

void LoadFonts(std::span<TGLWindowsBitmapFont* const> fonts, IErrorReport& errors) {
  std::vector<TFontFailure> failures;
  {
    const TFontLibraries libraries;
    for (TGLWindowsBitmapFont* font : fonts) {
      std::string why = font->LoadUnreported(libraries);
      if (!why.empty()) failures.push_back({font->Description(), std::move(why)});
    }
  }
  if (!failures.empty()) errors.Report(FontFailureMessage(failures));
}

const std::string& TGLWindowsBitmapFont::ResolvedFile() {
  EnsureLoaded();
  return impl_->file;
}

const TGLImage& TGLWindowsBitmapFont::Atlas() {
  EnsureLoaded();
  return impl_->atlasImage;
}

void TGLWindowsBitmapFont::LayoutText(const std::string& text, glm::vec2 origin, glm::vec4 color,
                                      std::vector<TOverlayQuad>& out) {
  EnsureLoaded();
  // Whole pixels, so that each glyph maps one to one onto its atlas texels.
  const glm::vec2 start = glm::round(origin);
  // The glyph cell is the character height plus one pixel above and below.
  const float baselineInLine = static_cast<float>(1 + impl_->ascent);
  glm::vec2 pen = start;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      pen.x = start.x;
      pen.y += static_cast<float>(LineSpacing());
      continue;
    }
    if (!Drawable(c)) continue;
    const TImpl::TGlyph& g = impl_->glyphs[c - kFirstChar];
    const glm::vec2 p0(pen.x + static_cast<float>(g.left),
                       pen.y + baselineInLine - static_cast<float>(g.top));
    const glm::vec2 size(static_cast<float>(g.width), static_cast<float>(g.height));
    const glm::vec2 uv0(static_cast<float>(g.atlasX), static_cast<float>(g.atlasY));
    out.push_back({p0, p0 + size, uv0, uv0 + size, color});
    pen.x += static_cast<float>(g.advance);
  }
}

glm::vec2 TGLWindowsBitmapFont::TextExtent(const std::string& text) {
  if (text.empty()) return {0.0f, 0.0f};
  EnsureLoaded();
  int widest = 0, line = 0, lines = 1;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      ++lines;
      line = 0;
    } else if (Drawable(c)) {
      line += impl_->glyphs[c - kFirstChar].advance;
    }
    widest = std::max(widest, line);
  }
  // The last line ends with its glyph cell, without the gap to a following line.
  return {static_cast<float>(widest), static_cast<float>(lines * LineSpacing() - 1)};
}

}  // namespace vantrel
