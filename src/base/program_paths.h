// Where the running program and its read-only data files are on disk.
#pragma once

#include <filesystem>
#include <vector>

namespace vantrel {

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path ExecutableFolder();

// The folders in which the program's data files are looked for, in order: the executable's own
// folder (a build tree or a copied game, with data/ beside the program) and, for an installed
// program, its data folder, found from the executable's folder by the relative path worked out
// when the build was configured (from prefix/games to prefix/share/games/vantrel by default).
std::vector<std::filesystem::path> DataFolders();

// True when the program runs from a folder that carries its data beside it (a build tree or a
// copied game) rather than from an installation.
bool RunsBesideItsData(const std::filesystem::path& dataSubfolder);

}  // namespace vantrel
