// The high-score store the game runs with: the rules' whole-file interface over the platform's
// file reading and one-step replacement.
#pragma once

#include "base/file_layer.h"
#include "game/score_store.h"

namespace vantrel {

// Reads at most kScoreFileMaxBytes; a larger file counts as one that cannot be read. Replaces
// through a temporary file renamed over the old one, which also clears away what killed
// replacements left behind. The file layer is the real one unless a test passes another.
// An update is locked with flock on ".score.txt.lock" beside the file; a lock not taken within
// `lockTimeoutSeconds` (a stuck game holding it, a folder that cannot be written) is given up
// and the update goes ahead without it, saying nothing.
class TPosixScoreStore final : public IScoreStore {
 public:
  static constexpr double kLockTimeoutSeconds = 1.0;

  explicit TPosixScoreStore(IFileLayer& files = PosixFileLayer(),
                            double lockTimeoutSeconds = kLockTimeoutSeconds)
      : files_(files), lockTimeoutSeconds_(lockTimeoutSeconds) {}
  TFileContents ReadWholeFile(const std::string& path) override;
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override;
  std::unique_ptr<IScoreUpdateLock> LockForUpdate(const std::string& path) override;

  // The lock file of the file at `path`: ".NAME.lock" in the same folder.
  static std::string LockFilePath(const std::string& path);

 private:
  IFileLayer& files_;
  double lockTimeoutSeconds_;
};

}  // namespace vantrel
