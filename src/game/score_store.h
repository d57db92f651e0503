// Whole-file access for the high-score file, as the rules see it: an interface, so that the rules
// stay free of file-system calls and tests can make a read or a write fail.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/file_status.h"

namespace vantrel {

// Keeps other writers of the same file waiting while it lives.
class IScoreUpdateLock {
 public:
  virtual ~IScoreUpdateLock() = default;
};

class IScoreStore {
 public:
  virtual ~IScoreStore() = default;
  // Held from reading the file to replacing it, so that another process updating the same file
  // (two games ending at once) reads it only after this update has landed. Null when the store
  // needs no lock, or could not take one in time: the update then goes ahead without it.
  virtual std::unique_ptr<IScoreUpdateLock> LockForUpdate(const std::string& /*path*/) {
    return nullptr;
  }
  // The file's bytes; `missing` when there is no such file, `failed` or `tooLarge` when it
  // exists but cannot be read.
  virtual TFileContents ReadWholeFile(const std::string& path) = 0;
  // Puts `contents` in place of the file in one step, creating it if need be: a reader, even
  // after a crash, finds the old file or the new one, whole. `failed` when that cannot be done;
  // the old file is then left as it was.
  virtual TFileStatus ReplaceFile(const std::string& path, std::string_view contents) = 0;
};

}  // namespace vantrel
