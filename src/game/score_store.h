// Whole-file access for the high-score file, as the rules see it: an interface, so that the rules
// stay free of file-system calls and tests can make a read or a write fail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_status.h"

namespace vantrel {

// An update of a whole file, as a function of its old contents (`missing` when there was no
// file): the new contents, or nullopt when the old ones cannot be taken.
using TFileEdit = std::function<std::optional<std::string>(const TFileContents& old)>;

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
  // The file at `path` has just been replaced with what `edit` made of its contents. A store that
  // also keeps the file where other writers change it without its lock (the browser's database,
  // shared by the game's tabs) applies the same edit there to what they left. Others do nothing.
  virtual void Replaced(const std::string& /*path*/, const TFileEdit& /*edit*/) {}
};

}  // namespace vantrel
