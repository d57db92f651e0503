// The renderer's compiled shader programs kept as files in the user's cache folder.
#pragma once

#include <string>
#include <string_view>

#include "gl/program_binaries.h"

namespace vantrel {

// One file per program, FOLDER/NAME.bin, created with the folder when first saved and replaced in
// one step, so that a start that is cut short leaves the old file or the new one. The files only
// spare later starts the compiler's time: a folder that cannot be read or written (a read-only
// home, a full disk) costs that time and nothing else, and is not reported.
class TProgramBinaryFiles final : public IProgramBinaries {
 public:
  explicit TProgramBinaryFiles(std::string folder) : folder_(std::move(folder)) {}

  std::string Load(std::string_view name) override;
  void Save(std::string_view name, std::string_view bytes) override;

 private:
  std::string PathOf(std::string_view name) const;

  std::string folder_;
};

}  // namespace vantrel
