// The executable's folder through /proc, and the data folders derived from it.
#include "base/program_paths.h"

#include <system_error>

#include "build_config.h"

namespace vantrel {

namespace {

std::filesystem::path ExecutablePath() {
#ifdef __EMSCRIPTEN__
  // The browser's program has no file; its data is preloaded beside where it would be.
  return "/vantrel";
#else
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
#endif
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  return ExecutablePath().parent_path();
}

std::vector<std::filesystem::path> DataFolders() {
  const std::filesystem::path exe = ExecutablePath();
  if (exe.empty()) return {};
  const std::filesystem::path folder = exe.parent_path();
  return {folder, (folder / kDataFromProgram).lexically_normal()};
}

bool RunsBesideItsData(const std::filesystem::path& dataSubfolder) {
  const std::filesystem::path folder = ExecutableFolder();
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(folder / dataSubfolder, ec);
}

}  // namespace vantrel
