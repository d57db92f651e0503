// Bitmap fonts: glyphs 32..125 of a face rasterised once into one atlas, and text layout.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/overlay_quad.h"
#include "engine/scene_object.h"

namespace vantrel {

// A font of a given face, character height in pixels and style. Its glyph atlas is read from an
// atlas file where a folder of them is set, and otherwise rasterised (font_rasteriser.h): the face
// looked up through fontconfig, which falls back to a plain sans-serif where the named face is
// missing. The atlas is made on first use; its glyphs are white, so a text takes its colour
// from whoever draws it.
class IErrorReport;
class TFontRasteriser;

class TGLWindowsBitmapFont {
 public:
  TGLWindowsBitmapFont(std::string faceName, int charHeight, bool bold);
  ~TGLWindowsBitmapFont();
  TGLWindowsBitmapFont(const TGLWindowsBitmapFont&) = delete;
  TGLWindowsBitmapFont& operator=(const TGLWindowsBitmapFont&) = delete;

  const std::string& FaceName() const { return faceName_; }
  int CharHeight() const { return charHeight_; }
  bool Bold() const { return bold_; }
  // Pixels from the top of one line to the top of the next: the glyph cell plus one.
  int LineSpacing() const { return charHeight_ + 2 + 1; }

  // Where a face that cannot be loaded is reported; standard error when none is set.
  IErrorReport* ErrorReport = nullptr;

  // Loads the face from this file instead of asking fontconfig; call before the first use.
  void SetFontFile(std::string path) { fontFile_ = std::move(path); }
  // Reads the atlas from this font's file in `folder` (GlyphAtlasFileName) before any font file;
  // call before the first use. Where that file is missing, damaged or of another font, the font
  // is rasterised as without it, and where this build cannot rasterise (the browser) the file's
  // problem is what is reported.
  void SetAtlasFolder(std::string folder) { atlasFolder_ = std::move(folder); }

  // The file the glyphs came from: the atlas file or the font file (empty until the first use
  // or when none was found).
  const std::string& ResolvedFile();
  // Makes the atlas now, unless it was made (or tried) before, with one rasteriser: several fonts
  // made one after another load FreeType and fontconfig once (and not at all when their atlas
  // files serve). Left to itself, a font makes its own for its first use and lets go of it at
  // once.
  void Load(const TFontRasteriser& rasteriser);
  // Load without the report: why the face could not be loaded, empty when it was (or when it was
  // tried before). The caller reports it (see LoadFonts).
  std::string LoadUnreported(const TFontRasteriser& rasteriser);
  // The face as a player reads it: "MS Sans Serif" (bold, 32 px).
  std::string Description() const;
  // The glyph atlas: one byte of coverage a pixel, drawn as white with that alpha (1 x 1
  // transparent without a font).
  const TGLImage& Atlas();

  // Appends one quad per character 32..125 of text (a space's quad is empty), the first line's
  // top-left corner at origin, rounded to whole pixels. A line is a glyph cell of
  // CharHeight() + 2 pixels, the character cell 1 pixel below its top, all glyphs on one
  // baseline. CR starts a new line at origin.x; LF and other characters draw nothing. Without a
  // usable font file the quads are empty, the pen still advances, and the problem is reported
  // once.
  void LayoutText(const std::string& text, glm::vec2 origin, glm::vec4 color,
                  std::vector<TOverlayQuad>& out);
  // Width in pixels of the widest line and the height of all lines of text.
  glm::vec2 TextExtent(const std::string& text);

 private:
  struct TImpl;
  void EnsureLoaded();
  // The atlas from the atlas file: empty when it serves, otherwise its problem.
  std::string LoadAtlasFile();
  void UseNoFace();

  std::string faceName_;
  int charHeight_;
  bool bold_;
  std::string fontFile_;
  std::string atlasFolder_;
  std::unique_ptr<TImpl> impl_;
};

// A face that could not be loaded, and why.
struct TFontFailure {
  std::string face;  // as Description() gives it
  std::string why;
};

// One message for a player about every face that could not be loaded: the faces that failed for
// the same reason named together, each once, and what to install where that helps.
std::string FontFailureMessage(const std::vector<TFontFailure>& failures);

// Makes the atlases of all `fonts` with one rasteriser (one loading of FreeType and fontconfig,
// where any font needs them), then reports the faces that could not be loaded to `errors` in one
// message (nothing when all loaded). Their texts keep their layout and are not drawn.
void LoadFonts(std::span<TGLWindowsBitmapFont* const> fonts, IErrorReport& errors);

}  // namespace vantrel
