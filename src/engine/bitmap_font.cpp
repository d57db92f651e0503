// Bitmap fonts: the glyph atlas read from a file or rasterised, and text layout.
#include "engine/bitmap_font.h"

#include <algorithm>
#include <string>

#include "base/error_report.h"
#include "engine/font_rasteriser.h"
#include "engine/glyph_atlas_file.h"

namespace vantrel {
namespace {

bool Drawable(unsigned char c) {
  return c >= kFirstGlyphChar && c <= kLastGlyphChar;
}

// Why an atlas file could not serve, as a player reads it.
std::string AtlasFileProblem(TFileStatus status, const std::string& path) {
  switch (status) {
    case TFileStatus::ok:
      return {};
    case TFileStatus::missing:
      return "its glyph file " + path + " is missing";
    case TFileStatus::tooLarge:
    case TFileStatus::damaged:
      return "its glyph file " + path + " is damaged";
    case TFileStatus::failed:
      break;
  }
  return "its glyph file " + path + " cannot be read";
}

}  // namespace

struct TGLWindowsBitmapFont::TImpl {
  bool attempted = false;
  std::string file;
  TGlyphAtlas atlas;
};

TGLWindowsBitmapFont::TGLWindowsBitmapFont(std::string faceName, int charHeight, bool bold)
    : faceName_(std::move(faceName)),
      charHeight_(charHeight),
      bold_(bold),
      impl_(std::make_unique<TImpl>()) {}

TGLWindowsBitmapFont::~TGLWindowsBitmapFont() = default;

void TGLWindowsBitmapFont::EnsureLoaded() {
  if (impl_->attempted) return;
  const TFontRasteriser rasteriser;
  Load(rasteriser);
}

void TGLWindowsBitmapFont::Load(const TFontRasteriser& rasteriser) {
  const std::string why = LoadUnreported(rasteriser);
  if (why.empty()) return;
  (ErrorReport != nullptr ? *ErrorReport : StandardErrorReport())
      .Report(FontFailureMessage({{Description(), why}}));
}

std::string TGLWindowsBitmapFont::LoadAtlasFile() {
  const std::string path = atlasFolder_ + "/" + GlyphAtlasFileName(faceName_, charHeight_, bold_);
  TGlyphAtlas atlas;
  TFileStatus status = ReadGlyphAtlasFile(PosixFileLayer(), path, atlas);
  // A file of another font under this one's name is as good as a damaged one.
  if (status == TFileStatus::ok &&
      (atlas.faceName != faceName_ || atlas.charHeight != charHeight_ || atlas.bold != bold_)) {
    status = TFileStatus::damaged;
  }
  if (status != TFileStatus::ok) return AtlasFileProblem(status, path);
  impl_->attempted = true;
  impl_->atlas = std::move(atlas);
  impl_->file = path;
  return {};
}

std::string TGLWindowsBitmapFont::LoadUnreported(const TFontRasteriser& rasteriser) {
  if (impl_->attempted) return {};
  // The atlas file first; where it cannot serve, the rasteriser makes the glyphs as it would
  // without one, and only where that cannot either is the file's problem told.
  std::string fileProblem;
  if (!atlasFolder_.empty()) {
    fileProblem = LoadAtlasFile();
    if (fileProblem.empty()) return {};
  }
  impl_->attempted = true;
  std::string why = rasteriser.Rasterise(faceName_, charHeight_, bold_, fontFile_, impl_->atlas);
  if (why.empty()) {
    impl_->file = impl_->atlas.sourceFile;
    return {};
  }
  UseNoFace();
  if (!fileProblem.empty() && !rasteriser.Ok()) why = fileProblem;
  return why;
}

// Without a face every character still advances the pen, so that layouts keep their shape; its
// quads are empty and nothing is seen.
void TGLWindowsBitmapFont::UseNoFace() {
  const int advance = std::max(1, charHeight_ / 2);
  TGlyphAtlas& atlas = impl_->atlas;
  for (TGlyph& g : atlas.glyphs) g = {0, 0, 0, 0, 0, 0, advance};
  atlas.ascent = std::max(0, charHeight_ * 3 / 4);
  atlas.sourceFile.clear();
  atlas.image.Width = 1;
  atlas.image.Height = 1;
  atlas.image.Layout = TPixelLayout::coverage;
  atlas.image.Pixels.assign(1, 0);
  atlas.image.Changed();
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
    const TFontRasteriser rasteriser;
    for (TGLWindowsBitmapFont* font : fonts) {
      std::string why = font->LoadUnreported(rasteriser);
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
  return impl_->atlas.image;
}

void TGLWindowsBitmapFont::LayoutText(const std::string& text, glm::vec2 origin, glm::vec4 color,
                                      std::vector<TOverlayQuad>& out) {
  EnsureLoaded();
  // Whole pixels, so that each glyph maps one to one onto its atlas texels.
  const glm::vec2 start = glm::round(origin);
  // The glyph cell is the character height plus one pixel above and below.
  const float baselineInLine = static_cast<float>(1 + impl_->atlas.ascent);
  glm::vec2 pen = start;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      pen.x = start.x;
      pen.y += static_cast<float>(LineSpacing());
      continue;
    }
    if (!Drawable(c)) continue;
    const TGlyph& g = impl_->atlas.glyphs[c - kFirstGlyphChar];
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
      line += impl_->atlas.glyphs[c - kFirstGlyphChar].advance;
    }
    widest = std::max(widest, line);
  }
  // The last line ends with its glyph cell, without the gap to a following line.
  return {static_cast<float>(widest), static_cast<float>(lines * LineSpacing() - 1)};
}

}  // namespace vantrel
