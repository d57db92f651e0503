// The high-score store the game runs with: the rules' whole-file interface over the platform's
// file reading and one-step replacement.
#pragma once

#include "engine/file_layer.h"
#include "game/score_store.h"

namespace vantrel {

// Reads at most kScoreFileMaxBytes; a larger file counts as one that cannot be read. Replaces
// through a temporary file renamed over the old one, which also clears away what killed
// replacements left behind. The file layer is the real one unless a test passes another.
class TPosixScoreStore final : public IScoreStore {
 public:
  explicit TPosixScoreStore(IFileLayer& files = PosixFileLayer()) : files_(files) {}
  TFileContents ReadWholeFile(const std::string& path) override;
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override;

 private:
  IFileLayer& files_;
};

}  // namespace vantrel
