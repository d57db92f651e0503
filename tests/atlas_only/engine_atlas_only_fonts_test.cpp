// The fonts of a build that cannot rasterise (the browser): the engine's fonts linked with the
// rasteriser that makes nothing. They come from atlas files alone, and a file that cannot serve
// is reported in the one message of LoadFonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/error_report.h"
#include "engine/bitmap_font.h"
#include "engine/font_rasteriser.h"
#include "engine/glyph_atlas_file.h"
#include "glyph_atlas_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Writes glyph files made from small atlases into a temporary folder, has the fonts load them, and
// checks the resulting quads and the exact messages. The files must be written, and the folder set
// on a font, before LoadFonts runs. This collector keeps reports in order of arrival, so a test
// can check both how many came and what they said. The last case sets no folder and does not call
// LoadFonts; there the font reports through its own ErrorReport.
class TKeptMessages final : public IErrorReport {
 public:
  void Report(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

class AtlasOnlyFonts : public ::testing::Test {
 protected:
  AtlasOnlyFonts() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a mutable string.
    std::string pattern = (fs::temp_directory_path() / "vantrel-atlas-only-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~AtlasOnlyFonts() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a font reads it.
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string folder_;
};

TEST_F(AtlasOnlyFonts, TheRasteriserMakesNothingAndSaysWhy) {
  const TFontRasteriser rasteriser;
  EXPECT_FALSE(rasteriser.Ok());
  TGlyphAtlas atlas;
  EXPECT_EQ(rasteriser.Rasterise("MS Sans Serif", 19, false, {}, atlas),
            "this build draws only fonts made ahead of time");
}

TEST_F(AtlasOnlyFonts, AFontIsDrawnFromItsFile) {
  Write("ms-sans-serif-19.glyphs",
        GlyphAtlasFileBytes(test_support::SmallGlyphAtlas("MS Sans Serif", 19, false)));
  TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
  font.SetAtlasFolder(folder_);
  TKeptMessages errors;
  TGLWindowsBitmapFont* fonts[] = {&font};
  LoadFonts(fonts, errors);
  EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
  EXPECT_EQ(font.ResolvedFile(), folder_ + "/ms-sans-serif-19.glyphs");
  std::vector<TOverlayQuad> quads;
  font.LayoutText("AB}", {10, 20}, {1, 1, 1, 1}, quads);
  ASSERT_EQ(quads.size(), 3u);
  // 'B' after 'A''s advance of 4: left 1, top 6 above the baseline, 1 + ascent 6 below the top.
  EXPECT_EQ(quads[1].p0, glm::vec2(10 + 4 + 1, 20 + 1 + 6 - 6));
  EXPECT_EQ(quads[1].p1 - quads[1].p0, glm::vec2(2, 5));
  // Texture coordinates are in texels here, not fractions of the atlas: 'B' starts at column 5,
  // row 1. The pixel index below likewise means row 1, column 1 of an atlas 16 wide.
  EXPECT_EQ(quads[1].uv0, glm::vec2(5, 1));
  EXPECT_EQ(font.TextExtent("AB}"), glm::vec2(4 + 3 + 5, 19 + 2));
  EXPECT_EQ(font.Atlas().Pixels[1 * 16 + 1], 8);
}

TEST_F(AtlasOnlyFonts, FilesThatCannotServeAreToldInOneMessage) {
  // 19 px: none; 13 px: damaged; 11 px: another font's; 32 px bold: fine.
  Write(
      "ms-sans-serif-13.glyphs",
      GlyphAtlasFileBytes(test_support::SmallGlyphAtlas("MS Sans Serif", 13, false)).substr(0, 99));
  // The name asks for 11 px but the atlas inside is for 12, so the file is intact yet refused; the
  // message calls it damaged, just like the one cut to 99 bytes.
  Write("ms-sans-serif-11.glyphs",
        GlyphAtlasFileBytes(test_support::SmallGlyphAtlas("MS Sans Serif", 12, false)));
  Write("ms-sans-serif-32-bold.glyphs",
        GlyphAtlasFileBytes(test_support::SmallGlyphAtlas("MS Sans Serif", 32, true)));
  TGLWindowsBitmapFont f19("MS Sans Serif", 19, false), f32("MS Sans Serif", 32, true),
      f13("MS Sans Serif", 13, false), f11("MS Sans Serif", 11, false);
  // The good font stands second, between failing ones, to show that a failure does not stop the
  // rest and that the message lists failures in array order.
  TGLWindowsBitmapFont* fonts[] = {&f19, &f32, &f13, &f11};
  for (TGLWindowsBitmapFont* f : fonts) f->SetAtlasFolder(folder_);
  TKeptMessages errors;
  LoadFonts(fonts, errors);
  ASSERT_EQ(errors.messages.size(), 1u);
  const std::string& f = folder_;
  EXPECT_EQ(errors.messages[0],
            "Cannot load the fonts \"MS Sans Serif\" (19 px): its glyph file " + f +
                "/ms-sans-serif-19.glyphs is missing; \"MS Sans Serif\" (13 px): its glyph file " +
                f +
                "/ms-sans-serif-13.glyphs is damaged; \"MS Sans Serif\" (11 px): its glyph file " +
                f + "/ms-sans-serif-11.glyphs is damaged. Their texts are not shown");
  // The failed fonts keep their layout, and draw nothing.
  std::vector<TOverlayQuad> quads;
  f19.LayoutText("AB", {0, 0}, {1, 1, 1, 1}, quads);
  ASSERT_EQ(quads.size(), 2u);
  // A quad of no area draws nothing, yet the second still starts further right, so the advances
  // survive the failure.
  EXPECT_EQ(quads[0].p0, quads[0].p1);
  EXPECT_GT(quads[1].p0.x, quads[0].p0.x);
  EXPECT_GT(f32.Atlas().Width, 1);
}

TEST_F(AtlasOnlyFonts, WithoutAFolderTheFontSaysThisBuildDrawsOnlyFontsMadeAheadOfTime) {
  TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
  TKeptMessages errors;
  font.ErrorReport = &errors;
  // Measuring is what triggers the load and its report here. The height is still 19 + 2 = 21, as
  // for the font loaded from its file.
  EXPECT_EQ(font.TextExtent("Ok").y, 21.0f);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(
      errors.messages[0],
      "Cannot load the font \"MS Sans Serif\" (19 px): this build draws only fonts made ahead "
      "of time. Its texts are not shown");
}

}  // namespace
}  // namespace vantrel
