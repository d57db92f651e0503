// The user's folders: the score file's (beside the executable, or the XDG data folder when
// installed) and the cache of compiled shaders.
#include "app/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/program_paths.h"

namespace vantrel {

namespace {

// The home folder of the user running the program, as the password database has it; null when
// it has none. Services and some sandboxes start programs without HOME.
const char* PasswordHome() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : nullptr;
}

// The user's folder of one kind by the XDG rules: an absolute `xdgHome`, else `underHome` in the
// home folder; empty when neither is known. The rules ignore a relative XDG variable, and a home
// folder must be absolute: a relative one would put the files under whatever folder the game was
// started in.
std::filesystem::path XdgBase(const char* xdgHome, const char* home, const char* passwordHome,
                              const char* underHome) {
  if (home == nullptr || home[0] != '/') home = passwordHome;
  if (xdgHome != nullptr && xdgHome[0] == '/') return xdgHome;
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / underHome;
  return {};
}

}  // namespace

std::string XdgScoreFolder(const char* xdgDataHome, const char* home, const char* passwordHome) {
  std::filesystem::path base = XdgBase(xdgDataHome, home, passwordHome, ".local/share");
  if (base.empty()) base = ".";
  return (base / "vantrel").string();
}

std::string XdgCacheFolder(const char* xdgCacheHome, const char* home, const char* passwordHome) {
  const std::filesystem::path base = XdgBase(xdgCacheHome, home, passwordHome, ".cache");
  return base.empty() ? std::string() : (base / "vantrel").string();
}

std::string ChooseScoreFolder() {
  if (RunsBesideItsData("data")) return ExecutableFolder().string();
  const std::string folder =
      XdgScoreFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), PasswordHome());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string ChooseCacheFolder() {
  return XdgCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), PasswordHome());
}

}  // namespace vantrel
