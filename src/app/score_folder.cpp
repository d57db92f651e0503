// The score file's folder: beside the executable, or the user's XDG data folder when installed.
#include "app/score_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/program_paths.h"

namespace vantrel {

namespace {

// The home folder of the user running the program, as the password database has it; null when
// it has none. Services and some sandboxes start programs without HOME.
const char* PasswordHome() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : nullptr;
}

}  // namespace

std::string XdgScoreFolder(const char* xdgDataHome, const char* home, const char* passwordHome) {
  // The XDG base directory rules ignore a relative XDG_DATA_HOME, and a home folder must be
  // absolute: a relative one would put the list under whatever folder the game was started in.
  std::filesystem::path base;
  if (home == nullptr || home[0] != '/') home = passwordHome;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    base = xdgDataHome;
  } else if (home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return (base / "vantrel").string();
}

std::string ChooseScoreFolder() {
  if (RunsBesideItsData("data")) return ExecutableFolder().string();
  const std::string folder =
      XdgScoreFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), PasswordHome());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace vantrel
