// The score file's folder: beside the executable, or the user's XDG data folder when installed.
#include "app/score_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/program_paths.h"

namespace vantrel {

std::string XdgScoreFolder(const char* xdgDataHome, const char* home) {
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  std::filesystem::path base;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    base = xdgDataHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return (base / "vantrel").string();
}

std::string ChooseScoreFolder() {
  if (RunsBesideItsData("data")) return ExecutableFolder().string();
  const std::string folder = XdgScoreFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace vantrel
