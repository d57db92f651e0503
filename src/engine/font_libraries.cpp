// Loading FreeType and fontconfig for the time fonts are made.
#include "engine/font_libraries.h"

#include <dlfcn.h>

#if VANTREL_LEAK_CHECKED
// fontconfig keeps a few hundred bytes of its own (default languages, program name, object
// names) for the life of the process; the leak checker is told that they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace vantrel {
namespace {

// The libraries' binary interfaces these headers describe.
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

constexpr int kOpenFlags =
    RTLD_NOW | RTLD_LOCAL | (TFontLibraries::kStayMapped ? RTLD_NODELETE : 0);

std::string LastError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

template <typename F>
bool Resolve(void* library, const char* name, F& entry, std::string& why) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  if (entry == nullptr && why.empty()) why = std::string("no ") + name + ": " + LastError();
  return entry != nullptr;
}

}  // namespace

TFontLibraries::TFontLibraries() {
  freeType_ = dlopen(kFreeTypeLibrary, kOpenFlags);
  if (freeType_ == nullptr) {
    why_ = "FreeType is missing: " + LastError();
    return;
  }
  fontconfig_ = dlopen(kFontconfigLibrary, kOpenFlags);
  if (fontconfig_ == nullptr) {
    why_ = "fontconfig is missing: " + LastError();
    return;
  }
  decltype(&::FcConfigCreate) fcConfigCreate = nullptr;
  decltype(&::FcConfigParseAndLoad) fcConfigParseAndLoad = nullptr;
  decltype(&::FcConfigBuildFonts) fcConfigBuildFonts = nullptr;
  bool found = Resolve(fontconfig_, "FcConfigCreate", fcConfigCreate, why_);
  found = Resolve(fontconfig_, "FcConfigParseAndLoad", fcConfigParseAndLoad, why_) && found;
  found = Resolve(fontconfig_, "FcConfigBuildFonts", fcConfigBuildFonts, why_) && found;
  found = Resolve(fontconfig_, "FcConfigDestroy", fcConfigDestroy_, why_) && found;
  found = Resolve(fontconfig_, "FcPatternCreate", FcPatternCreate, why_) && found;
  found = Resolve(fontconfig_, "FcPatternAddString", FcPatternAddString, why_) && found;
  found = Resolve(fontconfig_, "FcPatternAddInteger", FcPatternAddInteger, why_) && found;
  found = Resolve(fontconfig_, "FcPatternAddBool", FcPatternAddBool, why_) && found;
  found = Resolve(fontconfig_, "FcConfigSubstitute", FcConfigSubstitute, why_) && found;
  found = Resolve(fontconfig_, "FcDefaultSubstitute", FcDefaultSubstitute, why_) && found;
  found = Resolve(fontconfig_, "FcFontMatch", FcFontMatch, why_) && found;
  found = Resolve(fontconfig_, "FcPatternGetString", FcPatternGetString, why_) && found;
  found = Resolve(fontconfig_, "FcPatternGetInteger", FcPatternGetInteger, why_) && found;
  found = Resolve(fontconfig_, "FcPatternDestroy", FcPatternDestroy, why_) && found;
  found = Resolve(freeType_, "FT_Init_FreeType", FT_Init_FreeType, why_) && found;
  found = Resolve(freeType_, "FT_Done_FreeType", FT_Done_FreeType, why_) && found;
  found = Resolve(freeType_, "FT_New_Memory_Face", FT_New_Memory_Face, why_) && found;
  found = Resolve(freeType_, "FT_Done_Face", FT_Done_Face, why_) && found;
  found = Resolve(freeType_, "FT_Set_Char_Size", FT_Set_Char_Size, why_) && found;
  found = Resolve(freeType_, "FT_Select_Size", FT_Select_Size, why_) && found;
  found = Resolve(freeType_, "FT_Load_Char", FT_Load_Char, why_) && found;
  found = Resolve(freeType_, "FT_GlyphSlot_Embolden", FT_GlyphSlot_Embolden, why_) && found;
  found = Resolve(freeType_, "FT_Render_Glyph", FT_Render_Glyph, why_) && found;
  if (!found) return;
  // A configuration of our own, never fontconfig's global one: other parts of the process (the
  // window system's decorations, input methods) may hold that one and the caches it shares, and
  // taking it down under them (FcFini) aborts the process.
  config_ = fcConfigCreate();
  if (config_ == nullptr || fcConfigParseAndLoad(config_, nullptr, FcTrue) == FcFalse ||
      fcConfigBuildFonts(config_) == FcFalse) {
    why_ = "fontconfig did not start";
    return;
  }
  ok_ = true;
}

TFontLibraries::~TFontLibraries() {
  // Our configuration and our references to the shared caches go; whatever else in the process
  // uses fontconfig keeps its own, and the library stays mapped as long as anyone holds it.
  if (config_ != nullptr) fcConfigDestroy_(config_);
  if (fontconfig_ != nullptr) dlclose(fontconfig_);
  if (freeType_ != nullptr) dlclose(freeType_);
}

}  // namespace vantrel
