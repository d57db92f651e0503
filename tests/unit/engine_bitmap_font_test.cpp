// Bitmap fonts: the face found, the size of the character cell, the atlas and text layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/bitmap_font.h"
#include "engine/font_libraries.h"
#include "engine/font_rasteriser.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

// Checks one font object from its face name, pixel height and bold flag to the atlas it rasterises
// and the quads its text layout appends. Most tests go through Layout, which gathers the quads of
// one text in a fresh vector, and read them beside the atlas the quads point into. The expected
// metrics follow from the height asked for: a cell of height + 2 and a line spacing of height + 3.
// Later tests cover a font file that does not exist, the wording of the failure message, and two
// fonts filled from one shared rasteriser.
const glm::vec4 kRedText{1, 0, 0, 1};

// Whether a library whose file name contains `name` is mapped into this process.
bool Mapped(const std::string& name) {
  // Linux lists one mapping per line here with the file's path at the end, so a substring match is
  // enough. If the file cannot be opened, the loop never runs and the answer is false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

std::vector<TOverlayQuad> Layout(TGLWindowsBitmapFont& font, const std::string& text,
                                 glm::vec2 origin = {0, 0}) {
  // LayoutText appends to the vector it is given, so starting from an empty one makes quads[i] the
  // i-th drawn glyph of this text.
  std::vector<TOverlayQuad> quads;
  font.LayoutText(text, origin, kRedText, quads);
  return quads;
}

std::string AllDrawable() {
  std::string s;
  // 125 is '}'. The next character, '~', draws nothing in these fonts and would upset the pairing
  // of one quad to one character.
  for (int c = 32; c <= 125; ++c) s += static_cast<char>(c);
  return s;
}

struct TFontCase {
  int height;
  bool bold;
};
// The game's fonts.
const TFontCase kGameFonts[] = {{19, false}, {32, true}, {13, false}, {11, false}};

TEST(BitmapFont, MissingFaceFallsBackToAnInstalledFileOfTheAskedWeight) {
  TGLWindowsBitmapFont regular("MS Sans Serif", 19, false);
  TGLWindowsBitmapFont bold("MS Sans Serif", 32, true);
  ASSERT_FALSE(regular.ResolvedFile().empty());
  EXPECT_TRUE(std::filesystem::exists(regular.ResolvedFile()));
  EXPECT_TRUE(std::filesystem::exists(bold.ResolvedFile()));
  // Bold letters are heavier: more coverage per pixel of height, whichever file gave them.
  const auto ink = [](TGLWindowsBitmapFont& f) {
    const TGLImage& atlas = f.Atlas();
    double sum = 0;
    for (std::uint8_t coverage : atlas.Pixels) sum += coverage;
    // Ink grows with the square of the height: the same face at 32 px would have about 2.8 times
    // the ink it has at 19 px, since (32 / 19)² is 2.84. Dividing by the squared height leaves
    // only the weight to compare.
    return sum / (f.CharHeight() * f.CharHeight());
  };
  EXPECT_GT(ink(bold), 1.15 * ink(regular));
}

TEST(BitmapFont, EveryGlyphStaysInsideTheCellAndTheFaceFillsMostOfIt) {
  for (const TFontCase& c : kGameFonts) {
    SCOPED_TRACE(c.height);
    TGLWindowsBitmapFont font("MS Sans Serif", c.height, c.bold);
    // The texts are laid out at origin 0, so each quad's y is already its offset within the cell.
    // A 19 px font has a cell of 21.
    const float cell = static_cast<float>(c.height + 2);
    for (const TOverlayQuad& q : Layout(font, AllDrawable())) {
      EXPECT_GE(q.p0.y, 0.0f);
      EXPECT_LE(q.p1.y, cell);
    }
    // From the top of a capital to the bottom of a descender: most of the character height.
    const auto q = Layout(font, "Hg");
    // q[0] is the "H" and q[1] the "g", so this spans capital top to descender bottom. At 19 px it
    // must reach 13.3 pixels.
    EXPECT_GE(q[1].p1.y - q[0].p0.y, 0.7f * static_cast<float>(c.height));
    EXPECT_EQ(font.LineSpacing(), c.height + 3);
  }
}

TEST(BitmapFont, GlyphsAreCoverageInTheAtlasAndDrawnOneToOne) {
  TGLWindowsBitmapFont font("MS Sans Serif", 13, false);
  const TGLImage& atlas = font.Atlas();
  ASSERT_GT(atlas.Width, 0);
  ASSERT_EQ(atlas.Layout, TPixelLayout::coverage);
  // One byte per pixel and no padding between rows. The index y * Width + x further down depends
  // on it.
  ASSERT_EQ(atlas.Pixels.size(), static_cast<std::size_t>(atlas.Width * atlas.Height));
  const std::string text = AllDrawable();
  const auto quads = Layout(font, text);
  // The loop pairs quads[i] with text[i], so even the space has to yield a quad.
  ASSERT_EQ(quads.size(), text.size());
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const TOverlayQuad& q = quads[i];
    SCOPED_TRACE(text[i]);
    // The uv corners are counted in atlas pixels, not from 0 to 1. Equal sizes mean that the glyph
    // is copied without scaling.
    EXPECT_EQ(q.p1 - q.p0, q.uv1 - q.uv0);
    EXPECT_EQ(q.color, kRedText);
    // This must stop the test on failure, because the loops below index the atlas with these
    // corners.
    ASSERT_TRUE(q.uv0.x >= 0 && q.uv0.y >= 0 && q.uv1.x <= static_cast<float>(atlas.Width) &&
                q.uv1.y <= static_cast<float>(atlas.Height));
    int covered = 0;
    for (int y = static_cast<int>(q.uv0.y); y < static_cast<int>(q.uv1.y); ++y) {
      for (int x = static_cast<int>(q.uv0.x); x < static_cast<int>(q.uv1.x); ++x) {
        covered += atlas.Pixels[static_cast<std::size_t>(y * atlas.Width + x)] > 0;
      }
    }
    // Only the space is blank.
    EXPECT_EQ(covered > 0, text[i] != ' ');
  }
}

TEST(BitmapFont, LettersShareABaselineAndTheOriginIsRoundedToWholePixels) {
  TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
  // The origin rounds to (10, 21), the whole-pixel origin used for at0 below. None of the four
  // letters has a descender, so their bottoms all lie on the baseline.
  const auto q = Layout(font, "HxzE", {10.4f, 20.6f});
  for (const TOverlayQuad& g : q) {
    EXPECT_EQ(g.p1.y, q[0].p1.y);
    EXPECT_EQ(g.p0, glm::round(g.p0));
  }
  const auto at0 = Layout(font, "HxzE", {10, 21});
  // The third letter is compared, so a fraction of the origin carried along the line would show up
  // as well.
  EXPECT_EQ(q[2].p0, at0[2].p0);
}

TEST(BitmapFont, CarriageReturnStartsALineLineFeedAndOtherCharactersDrawNothing) {
  TGLWindowsBitmapFont font("MS Sans Serif", 13, false);
  const glm::vec2 origin(100, 50);
  const auto oneLine = Layout(font, "Ab", origin);
  // "\n\r" is one line break; tab, '~', DEL and bytes above 127 are skipped.
  const auto text = Layout(font, std::string("x\t~\x7f\xe9\n\rAb\rAb"), origin);
  // One quad for "x" and two for each "Ab". Anything drawn for a skipped character would raise the
  // count.
  ASSERT_EQ(text.size(), 5u);
  const float spacing = static_cast<float>(font.LineSpacing());
  for (int line = 1; line <= 2; ++line) {
    for (int i = 0; i < 2; ++i) {
      const TOverlayQuad& q = text[static_cast<std::size_t>(1 + 2 * (line - 1) + i)];
      EXPECT_EQ(q.p0, oneLine[static_cast<std::size_t>(i)].p0 +
                          glm::vec2(0, spacing * static_cast<float>(line)));
      EXPECT_EQ(q.uv0, oneLine[static_cast<std::size_t>(i)].uv0);
    }
  }
}

TEST(BitmapFont, ExtentIsTheWidestLineAndTheCellsOfAllLines) {
  TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
  const float wide = font.TextExtent("Start New Game").x;
  const float narrow = font.TextExtent("Exit").x;
  EXPECT_GT(wide, narrow);
  EXPECT_GT(narrow, 0.0f);
  // Widths add up along a line; lines stack by the line spacing, the last without its gap.
  EXPECT_EQ(font.TextExtent("ExitExit").x, 2 * narrow);
  EXPECT_EQ(font.TextExtent("Exit"), glm::vec2(narrow, 21));
  // Three lines of 22 make 66, less the 1 pixel gap below the last, so 65. "\n\r" counts as a
  // single break.
  EXPECT_EQ(font.TextExtent("Exit\n\rStart New Game\rExit"), glm::vec2(wide, 3 * 22 - 1));
  EXPECT_EQ(font.TextExtent(""), glm::vec2(0, 0));
  // Skipped characters do not advance the pen either, so the width stays that of "Exit".
  EXPECT_EQ(font.TextExtent("Exit\t~"), glm::vec2(narrow, 21));
}

// The problem goes to the font's error report (the player's message box in the game), or to
// standard error where none is set; once either way.
TEST(BitmapFont, WithoutAFontFileTextsLayOutAsEmptyQuadsAndTheProblemIsReportedOnce) {
  for (const bool withReport : {true, false}) {
    SCOPED_TRACE(withReport ? "with an error report" : "to standard error");
    TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
    // Output is captured only after this call, so the standard error pass also requires that
    // naming the file does not yet try to load it.
    font.SetFontFile("/nonexistent/vantrel/font.ttf");
    test_support::TRecordingErrors errors;
    if (withReport) font.ErrorReport = &errors;
    ::testing::internal::CaptureStderr();
    std::vector<TOverlayQuad> quads;
    font.LayoutText("Ok\n\rOk", {5, 5}, kRedText, quads);
    font.LayoutText("Again", {5, 5}, kRedText, quads);
    const glm::vec2 extent = font.TextExtent("Ok\rOk");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Four letters from the first text and five from the second. A missing font keeps one quad per
    // letter but gives it no size.
    EXPECT_EQ(quads.size(), 9u);
    for (const TOverlayQuad& q : quads) EXPECT_EQ(q.p0, q.p1);
    // The height still comes from the size asked for: two lines of 22 less the gap, 43.
    EXPECT_EQ(extent.y, 2.0f * 22 - 1);
    EXPECT_TRUE(font.ResolvedFile().empty());
    // Captured output counts as one entry however much was written, so for that pass the newline
    // count below is what shows a single report.
    const std::vector<std::string> expectedReports =
        withReport ? errors.messages : std::vector<std::string>{err};
    ASSERT_EQ(expectedReports.size(), 1u);
    EXPECT_NE(expectedReports[0].find("MS Sans Serif"), std::string::npos) << expectedReports[0];
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), withReport ? 0 : 1) << err;
    EXPECT_EQ(errors.messages.size(), withReport ? 1u : 0u);
  }
}

TEST(BitmapFont, FailuresMakeOneMessageNamingEachFaceOnceGroupedByReason) {
  struct TCase {
    const char* what;
    std::vector<TFontFailure> failures;
    const char* message;
  };
  // Shared by several cases, as failures with equal reason texts are grouped. The expected
  // messages give the advice to install a package only where this reason occurs.
  const std::string noFile = "no font file was found";
  const TCase cases[] = {
      {"the game's five fonts, two alike, none found",
       {{"\"MS Sans Serif\" (19 px)", noFile},
        {"\"MS Sans Serif\" (bold, 32 px)", noFile},
        {"\"MS Sans Serif\" (bold, 32 px)", noFile},
        {"\"MS Sans Serif\" (13 px)", noFile},
        {"\"MS Sans Serif\" (11 px)", noFile}},
       "Cannot load the fonts \"MS Sans Serif\" (19 px), \"MS Sans Serif\" (bold, 32 px), "
       "\"MS Sans Serif\" (13 px) and \"MS Sans Serif\" (11 px): no font file was found. Their "
       "texts are not shown. Install a font package, such as fonts-dejavu-core, and start again"},
      {"one font",
       {{"\"Arial\" (13 px)", "/f.ttf cannot be read as a font"}},
       "Cannot load the font \"Arial\" (13 px): /f.ttf cannot be read as a font. Its texts are not "
       "shown"},
      {"two reasons",
       {{"\"A\" (11 px)", "/a.ttf cannot be read as a font"},
        {"\"B\" (12 px)", noFile},
        {"\"C\" (13 px)", "/a.ttf cannot be read as a font"}},
       "Cannot load the fonts \"A\" (11 px) and \"C\" (13 px): /a.ttf cannot be read as a font; "
       "\"B\" (12 px): no font file was found. Their texts are not shown. Install a font package, "
       "such as fonts-dejavu-core, and start again"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FontFailureMessage(c.failures), c.message);
  }
}

// The font libraries serve only while glyphs are rasterised: fonts made with one loading of them
// keep their atlases, and neither library stays mapped once that loading is let go of.
TEST(BitmapFont, FontsMadeTogetherKeepTheirGlyphsAndTheFontLibrariesGoAfterwards) {
  if (TFontLibraries::kStayMapped)
    GTEST_SKIP() << "under the leak checker the libraries stay mapped";
  // Both fonts are declared outside the block so that they outlive the rasteriser and can be
  // checked after it has gone.
  TGLWindowsBitmapFont regular("MS Sans Serif", 19, false);
  TGLWindowsBitmapFont bold("MS Sans Serif", 32, true);
  {
    const TFontRasteriser rasteriser;
    ASSERT_TRUE(rasteriser.Ok()) << rasteriser.Why();
    // Shows that Mapped does find the library while it is loaded. Without this, the later checks
    // for its absence could pass for the wrong reason.
    ASSERT_TRUE(Mapped("libfreetype.so"));
    regular.Load(rasteriser);
    bold.Load(rasteriser);
  }
  EXPECT_FALSE(Mapped("libfreetype.so"));
  EXPECT_FALSE(Mapped("libfontconfig.so"));
  for (TGLWindowsBitmapFont* font : {&regular, &bold}) {
    const TGLImage& atlas = font->Atlas();
    EXPECT_GT(atlas.Width, 1);
    EXPECT_GT(std::count_if(atlas.Pixels.begin(), atlas.Pixels.end(),
                            [](std::uint8_t coverage) { return coverage > 0; }),
              500);
  }
  EXPECT_FALSE(Mapped("libfreetype.so")) << "the atlases were made once, not again on use";
}

}  // namespace
}  // namespace vantrel
