// The font libraries next to other users of fontconfig in the same process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/bitmap_font.h"
#include "engine/font_libraries.h"
#include "engine/font_rasteriser.h"

namespace vantrel {
namespace {

// Another part of the process that uses fontconfig the usual way, as the window system's
// decorations do: it starts fontconfig's global configuration and holds fonts out of its caches
// while the game's fonts come and go.
class TOtherFontconfigUser {
 public:
  TOtherFontconfigUser() {
    library_ = dlopen("libfontconfig.so.1",
                      RTLD_NOW | RTLD_LOCAL | (TFontLibraries::kStayMapped ? RTLD_NODELETE : 0));
    if (library_ == nullptr) return;
    Resolve("FcInit", FcInit);
    Resolve("FcFini", FcFini);
    Resolve("FcConfigGetCurrent", FcConfigGetCurrent);
    Resolve("FcPatternCreate", FcPatternCreate);
    Resolve("FcPatternDestroy", FcPatternDestroy);
    Resolve("FcPatternGetString", FcPatternGetString);
    Resolve("FcConfigSubstitute", FcConfigSubstitute);
    Resolve("FcDefaultSubstitute", FcDefaultSubstitute);
    Resolve("FcFontSort", FcFontSort);
    Resolve("FcFontSetDestroy", FcFontSetDestroy);
  }
  ~TOtherFontconfigUser() {
    if (library_ != nullptr) dlclose(library_);
  }
  TOtherFontconfigUser(const TOtherFontconfigUser&) = delete;
  TOtherFontconfigUser& operator=(const TOtherFontconfigUser&) = delete;

  bool Ok() const { return library_ != nullptr && resolved_; }

  decltype(&::FcInit) FcInit = nullptr;
  decltype(&::FcFini) FcFini = nullptr;
  decltype(&::FcConfigGetCurrent) FcConfigGetCurrent = nullptr;
  decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
  decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
  decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
  decltype(&::FcFontSort) FcFontSort = nullptr;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy = nullptr;

 private:
  template <typename F>
  void Resolve(const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library_, name));
    resolved_ = resolved_ && entry != nullptr;
  }

  void* library_ = nullptr;
  bool resolved_ = true;
};

// Making the game's fonts neither takes down the configuration the other user started nor lets
// go of the fonts it holds (fontconfig aborts the process when its global configuration is
// finished while fonts out of its caches are still held), and leaves nothing of the game's in
// the shared caches: the other user can still finish fontconfig cleanly.
TEST(FontLibraries, LeaveFontconfigToItsOtherUsers) {
  TOtherFontconfigUser other;
  ASSERT_TRUE(other.Ok());
  ASSERT_EQ(other.FcInit(), FcTrue);
  FcConfig* const config = other.FcConfigGetCurrent();
  FcPattern* pattern = other.FcPatternCreate();
  other.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  other.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* held = other.FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  ASSERT_NE(held, nullptr);
  ASSERT_GT(held->nfont, 0);

  TGLWindowsBitmapFont font("MS Sans Serif", 19, false);
  {
    const TFontRasteriser rasteriser;
    ASSERT_TRUE(rasteriser.Ok()) << rasteriser.Why();
    font.Load(rasteriser);
  }
  EXPECT_GT(font.Atlas().Width, 1);

  EXPECT_EQ(other.FcConfigGetCurrent(), config);
  FcChar8* file = nullptr;
  EXPECT_EQ(other.FcPatternGetString(held->fonts[0], FC_FILE, 0, &file), FcResultMatch);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(file)).find(".ttf"), std::string::npos)
      << file;
  other.FcFontSetDestroy(held);
  other.FcPatternDestroy(pattern);
  other.FcFini();
}

}  // namespace
}  // namespace vantrel
