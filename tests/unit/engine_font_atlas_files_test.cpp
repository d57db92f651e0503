// Fonts read from the atlas files that tools/make_font_atlases writes: the same glyphs and layout
// as the fonts rasterised at start-up, and what happens on the desktop where a file cannot serve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/bitmap_font.h"
#include "engine/font_libraries.h"
#include "engine/glyph_atlas_file.h"
#include "environment.h"
#include "form_fixture.h"
#include "glyph_atlas_fixture.h"
#include "scene/form_scene.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const glm::vec4 kAtlasTextColour{1, 1, 1, 1};

// The 94 characters from 32 to 125 are as many as a glyph atlas file has entries for, so comparing
// a layout of this text touches every glyph. The '\r' and the text after it bring the step to a
// further line into the comparison.
std::string EveryDrawableOnTwoLines() {
  std::string s;
  for (int c = 32; c <= 125; ++c) s += static_cast<char>(c);
  return s + "\rSecond line";
}

// Searches the process's own memory map, which Linux lists one mapping per line with its file
// path. The match is on part of a line, so "libfreetype.so" also finds a versioned name such as
// libfreetype.so.6. If the map cannot be opened, the first getline fails and the answer is false.
bool LibraryMapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// The tool's atlases for scales 1 and 1.5, made once for the suite.
class FontAtlasFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-font-atlases-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    const std::string command = std::string(VANTREL_FONT_ATLAS_TOOL) + " --scales 1,1.5 --out '" +
                                folder_ + "' > '" + folder_ + "/made.txt'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The tool's output was sent into the same folder. It has to go before the tests run, since
    // one of them compares the whole folder listing with the expected names.
    fs::remove(folder_ + "/made.txt");
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // A scratch folder of the test's own, for files it damages.
  FontAtlasFiles() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-atlas-test-XXXXXX").string();
    scratch_ = ::mkdtemp(pattern.data());
  }
  ~FontAtlasFiles() override { fs::remove_all(scratch_); }

  // Static because the whole suite shares the tool's output, while each test object has its own
  // scratch_.
  static std::string folder_;
  std::string scratch_;
};

std::string FontAtlasFiles::folder_;

TEST_F(FontAtlasFiles, TheToolWritesEachFontOfTheFormOncePerSize) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives entries in no set order.
  std::sort(names.begin(), names.end());
  // Scale 1: 19, 32 bold, 13, 11; scale 1.5: 29 (28.5), 48 bold, 20 (19.5), 17 (16.5).
  const std::vector<std::string> expected = {
      "ms-sans-serif-11.glyphs",      "ms-sans-serif-13.glyphs",     "ms-sans-serif-17.glyphs",
      "ms-sans-serif-19.glyphs",      "ms-sans-serif-20.glyphs",     "ms-sans-serif-29.glyphs",
      "ms-sans-serif-32-bold.glyphs", "ms-sans-serif-48-bold.glyphs"};
  EXPECT_EQ(names, expected);
}

TEST_F(FontAtlasFiles, AFontFromItsFileHasTheCoverageAndLayoutOfTheFontRasterisedLive) {
  for (const TUiScale scale : {TUiScale(1.0f), TUiScale(1.5f)}) {
    for (const TFormFont& f : kFormFonts) {
      const int height = scale.FontPx(f.charHeight);
      SCOPED_TRACE(height);
      TGLWindowsBitmapFont live(f.face, height, f.bold);
      TGLWindowsBitmapFont fromFile(f.face, height, f.bold);
      fromFile.SetAtlasFolder(folder_);
      // These two checks make sure the fonts really come from different sources. Without them, a
      // file silently passed over would leave two rasterised fonts compared with each other, and
      // everything below would pass.
      ASSERT_EQ(fromFile.ResolvedFile(),
                folder_ + "/" + GlyphAtlasFileName(f.face, height, f.bold));
      ASSERT_NE(live.ResolvedFile().find(".ttf"), std::string::npos) << live.ResolvedFile();

      const TGLImage& a = live.Atlas();
      const TGLImage& b = fromFile.Atlas();
      EXPECT_EQ(b.Layout, TPixelLayout::coverage);
      EXPECT_EQ(b.Width, a.Width);
      EXPECT_EQ(b.Height, a.Height);
      // Compared as a plain truth value, so that a failure prints the message and not every pixel.
      EXPECT_TRUE(b.Pixels == a.Pixels) << "the coverage bytes differ";

      std::vector<TOverlayQuad> quadsLive, quadsFile;
      live.LayoutText(EveryDrawableOnTwoLines(), {3, 4}, kAtlasTextColour, quadsLive);
      fromFile.LayoutText(EveryDrawableOnTwoLines(), {3, 4}, kAtlasTextColour, quadsFile);
      // Fatal on a mismatch, because the loop indexes both lists by the length of one.
      ASSERT_EQ(quadsFile.size(), quadsLive.size());
      for (std::size_t i = 0; i < quadsLive.size(); ++i) {
        EXPECT_EQ(quadsFile[i].p0, quadsLive[i].p0) << i;
        EXPECT_EQ(quadsFile[i].p1, quadsLive[i].p1) << i;
        EXPECT_EQ(quadsFile[i].uv0, quadsLive[i].uv0) << i;
      }
      EXPECT_EQ(fromFile.TextExtent(EveryDrawableOnTwoLines()),
                live.TextExtent(EveryDrawableOnTwoLines()));
    }
  }
}

// On the desktop a file that cannot serve costs nothing: the font is rasterised as without it,
// and nothing is reported.
TEST_F(FontAtlasFiles, OnTheDesktopAFontWhoseFileCannotServeIsRasterisedWithoutAReport) {
  const std::string name19 = GlyphAtlasFileName("MS Sans Serif", 19, false);
  const std::string name13 = GlyphAtlasFileName("MS Sans Serif", 13, false);
  struct TCase {
    const char* what;
    std::function<void()> make;
  };
  const TCase cases[] = {
      {"no file", [] {}},
      {"a truncated file",
       [&] {
         fs::copy_file(folder_ + "/" + name19, scratch_ + "/" + name19);
         // The glyph table alone takes 94 x 14 = 1316 bytes after a 32-byte header, so a cut at
         // 1000 loses glyph entries as well as all the coverage.
         fs::resize_file(scratch_ + "/" + name19, 1000);
       }},
      {"another font's file under its name",
       [&] { fs::copy_file(folder_ + "/" + name13, scratch_ + "/" + name19); }},
      {"a folder under its name", [&] { fs::create_directory(scratch_ + "/" + name19); }},
  };
  TGLWindowsBitmapFont live("MS Sans Serif", 19, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses the same name, and copy_file fails where the target exists. remove_all
    // clears a file or a folder alike and accepts that nothing is there.
    fs::remove_all(scratch_ + "/" + name19);
    c.make();
    TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
    font.SetAtlasFolder(scratch_);
    test_support::TRecordingErrors errors;
    TGLWindowsBitmapFont* fonts[] = {&font};
    LoadFonts(fonts, errors);
    // The message is only evaluated when the check fails, so messages[0] is not read from an empty
    // list.
    EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
    EXPECT_EQ(font.ResolvedFile(), live.ResolvedFile());
    EXPECT_TRUE(font.Atlas().Pixels == live.Atlas().Pixels);
    EXPECT_EQ(font.TextExtent("Start New Game"), live.TextExtent("Start New Game"));
  }
}

// With every font's file at hand the form's texts need no font on the machine at all, and the
// font libraries are never loaded.
TEST_F(FontAtlasFiles, TheFormsFontsFromFilesNeedNoFontOnTheMachine) {
  const fs::path config = scratch_ + "/no-fonts.conf";
  // A configuration that names no font folders leaves fontconfig without a single font to offer.
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  test_support::TEnvironment env;
  env.Set("FONTCONFIG_FILE", config.c_str());
  // Taken before this test loads any font: earlier tests in the same process rasterise fonts and
  // may have left the library mapped, in which case the check further down could prove nothing.
  const bool librariesWereMapped = LibraryMapped("libfreetype.so");
  for (const TUiScale scale : {TUiScale(1.0f), TUiScale(1.5f)}) {
    SCOPED_TRACE(scale.Factor());
    TFormScene scene;
    BuildFormScene(scene, scale, folder_);
    test_support::TRecordingErrors errors;
    ReportSceneErrorsTo(scene, errors);
    {
      TSceneResourceLoading loading(scene);
      loading.Finish();
    }
    // Other resources of the scene may report errors of their own here, so only messages that
    // mention a font count as failures.
    for (const std::string& m : errors.messages) {
      EXPECT_EQ(m.find("font"), std::string::npos) << m;
    }
    for (TGLWindowsBitmapFont* font :
         {scene.GLWindowsBitmapFont1.get(), scene.CaptionFont1.get(), scene.cf2.get(),
          scene.WinFont2.get(), scene.WinFont.get()}) {
      EXPECT_EQ(fs::path(font->ResolvedFile()).parent_path(), fs::path(folder_));
      EXPECT_GT(font->Atlas().Width, 1);
    }
  }
  if (!librariesWereMapped && !TFontLibraries::kStayMapped) {
    EXPECT_FALSE(LibraryMapped("libfreetype.so"))
        << "FreeType was loaded for fonts read from files";
  }
  // Without the files, the same machine has no font for them: one report, as before.
  TFormScene scene;
  // The tool made files for scales 1 and 1.5 only. At 1.25 the heights 19, 32, 13 and 11 become
  // 24, 40, 16 and 14, none of which is in the folder, and the empty fontconfig configuration is
  // still in force.
  BuildFormScene(scene, TUiScale(1.25f), folder_);
  test_support::TRecordingErrors errors;
  ReportSceneErrorsTo(scene, errors);
  LoadSceneResources(scene);
  int fontReports = 0;
  // Each message adds 0 or 1, so the total is the number of reports about fonts, and several fonts
  // without a source must share one.
  for (const std::string& m : errors.messages) fontReports += m.find("font") != std::string::npos;
  EXPECT_EQ(fontReports, 1);
}

}  // namespace
}  // namespace vantrel
