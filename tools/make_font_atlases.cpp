// Rasterises the atlases of every font the form draws with, at the given scales, into a folder of
// glyph atlas files: the fonts of the builds that cannot rasterise (the browser). The glyphs are
// made by the game's own rasteriser, so a font read from its file lays text out as the same font
// rasterised at start-up, with the same coverage bytes.
//
// Usage: make_font_atlases --scales 1,1.5,2 --out FOLDER
//        make_font_atlases --scales all --out FOLDER      (1 to 4 in quarter steps)
// A font whose size two scales share is written once. Prints one line per file written (name,
// bytes); any failure is told on standard error, with exit status 1.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/whole_file.h"
#include "engine/font_rasteriser.h"
#include "engine/glyph_atlas_file.h"
#include "engine/ui_scale.h"
#include "scene/form_scene.h"

namespace {

using namespace vantrel;

constexpr const char* kUsage = "usage: make_font_atlases --scales 1,1.5,2|all --out FOLDER\n";

std::optional<std::vector<TUiScale>> ParseScales(std::string_view list) {
  std::vector<TUiScale> scales;
  if (list == "all") {
    for (float f = kMinUiScale; f <= kMaxUiScale; f += kUiScaleStep) scales.emplace_back(f);
    return scales;
  }
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::optional<TUiScale> scale = ParseUiScale(list.substr(0, comma));
    if (!scale) return std::nullopt;
    scales.push_back(*scale);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  if (scales.empty()) return std::nullopt;
  return scales;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_font_atlases: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::vector<TUiScale>> scales;
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--scales") {
      scales = ParseScales(argv[i + 1]);
      if (!scales)
        return Fail(std::string("not a list of scales from 1 to 4 in quarter steps: ") +
                    argv[i + 1]);
    } else if (option == "--out") {
      folder = argv[i + 1];
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  if (argc % 2 == 0 || !scales || folder.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Fail("cannot make the folder " + folder + ": " + error.message());

  const TFontRasteriser rasteriser;
  std::set<std::string> written;
  for (const TUiScale scale : *scales) {
    for (const TFormFont& font : kFormFonts) {
      const int charHeight = scale.FontPx(font.charHeight);
      const std::string name = GlyphAtlasFileName(font.face, charHeight, font.bold);
      if (!written.insert(name).second) continue;
      TGlyphAtlas atlas;
      const std::string why = rasteriser.Rasterise(font.face, charHeight, font.bold, {}, atlas);
      if (!why.empty()) return Fail("cannot rasterise " + name + ": " + why);
      const std::string bytes = GlyphAtlasFileBytes(atlas);
      if (bytes.empty()) return Fail(name + ": the atlas is beyond the file's limits");
      const std::string path = folder + "/" + name;
      if (ReplaceWholeFile(PosixFileLayer(), path, bytes) != TFileStatus::ok) {
        return Fail("cannot write " + path);
      }
      std::printf("%s %zu\n", name.c_str(), bytes.size());
    }
  }
  return 0;
}
