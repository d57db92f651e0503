// Whole-file access for the high-score file, behind an interface so that tests can make a read or
// a write fail; the real one replaces a file atomically with POSIX calls.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

enum class TReadStatus { ok, missing, failed };

struct TFileContents {
  TReadStatus status = TReadStatus::failed;
  std::string bytes;
};

class IScoreStore {
 public:
  virtual ~IScoreStore() = default;
  // The file's bytes; `missing` when there is no such file, `failed` when it exists but cannot
  // be read.
  virtual TFileContents ReadWholeFile(const std::string& path) = 0;
  // Puts `contents` in place of the file in one step, creating it if need be: a reader, even
  // after a crash, finds the old file or the new one, whole. False when that cannot be done;
  // the old file is then left as it was.
  virtual bool ReplaceFile(const std::string& path, std::string_view contents) = 0;
};

// Reads with open/read. Replaces by writing a new file in the same folder, flushing it to disk,
// renaming it over the old one and flushing the folder; the old file is never truncated.
class TPosixScoreStore final : public IScoreStore {
 public:
  TFileContents ReadWholeFile(const std::string& path) override;
  bool ReplaceFile(const std::string& path, std::string_view contents) override;
};

}  // namespace vantrel
