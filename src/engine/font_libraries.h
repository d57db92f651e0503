// FreeType and fontconfig, loaded only while glyph atlases are made.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_LEAK_CHECKED 1
#endif
#endif
#ifndef VANTREL_LEAK_CHECKED
#define VANTREL_LEAK_CHECKED 0
#endif

namespace vantrel {

// Opens both libraries (and loads a fontconfig configuration of its own) on construction and
// lets go of them on destruction. A font's glyphs are rasterised once, at start-up; kept loaded for
// the rest of the game, the code those libraries ran would stay in memory (well over a megabyte of
// it) for no further use. Hold one instance while making several fonts, so that the libraries and
// fontconfig's configuration are loaded once for all of them.
class TFontLibraries {
 public:
  TFontLibraries();
  ~TFontLibraries();
  TFontLibraries(const TFontLibraries&) = delete;
  TFontLibraries& operator=(const TFontLibraries&) = delete;

  // The leak checker can name the library that lost memory only while it is still mapped at
  // exit: under it the libraries stay.
  static constexpr bool kStayMapped = VANTREL_LEAK_CHECKED != 0;

  // False when a library or one of its entry points is missing; Why says which.
  bool Ok() const { return ok_; }
  const std::string& Why() const { return why_; }
  // The fontconfig configuration to match fonts with, to pass to FcConfigSubstitute and
  // FcFontMatch (null passed there would start fontconfig's global one, for good).
  FcConfig* Config() const { return config_; }

  // The entry points the fonts use, named as the libraries name them.
  decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
  decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
  decltype(&::FcPatternAddInteger) FcPatternAddInteger = nullptr;
  decltype(&::FcPatternAddBool) FcPatternAddBool = nullptr;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
  decltype(&::FcFontMatch) FcFontMatch = nullptr;
  decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
  decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
  decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
  decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
  decltype(&::FT_New_Memory_Face) FT_New_Memory_Face = nullptr;
  decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
  decltype(&::FT_Set_Char_Size) FT_Set_Char_Size = nullptr;
  decltype(&::FT_Select_Size) FT_Select_Size = nullptr;
  decltype(&::FT_Load_Char) FT_Load_Char = nullptr;
  decltype(&::FT_GlyphSlot_Embolden) FT_GlyphSlot_Embolden = nullptr;
  decltype(&::FT_Render_Glyph) FT_Render_Glyph = nullptr;

 private:
  void* freeType_ = nullptr;
  void* fontconfig_ = nullptr;
  decltype(&::FcConfigDestroy) fcConfigDestroy_ = nullptr;
  FcConfig* config_ = nullptr;
  bool ok_ = false;
  std::string why_;
};

}  // namespace vantrel
