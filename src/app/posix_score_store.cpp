// The high-score store over the engine's whole-file calls.
#include "app/posix_score_store.h"

#include "base/file_lock.h"
#include "base/whole_file.h"
#include "game/score_file.h"

namespace vantrel {

TFileContents TPosixScoreStore::ReadWholeFile(const std::string& path) {
  // The qualifier reaches the free function; the bare name would find this member first and not
  // compile.
  return vantrel::ReadWholeFile(files_, path, kScoreFileMaxBytes);
}

TFileStatus TPosixScoreStore::ReplaceFile(const std::string& path, std::string_view contents) {
  return ReplaceWholeFile(files_, path, contents);
}

namespace {

class TFlockUpdateLock final : public IScoreUpdateLock {
 public:
  TFlockUpdateLock(const std::string& path, double timeoutSeconds) : lock_(path, timeoutSeconds) {}
  bool Held() const { return lock_.Held(); }

 private:
  TFileLock lock_;
};

}  // namespace

std::string TPosixScoreStore::LockFilePath(const std::string& path) {
  // Cutting just after the last slash keeps it with the folder: "/a/score.txt" has slash = 2 and
  // gives "/a/" and "score.txt", joined as "/a/.score.txt.lock".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + ".lock";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lock";
}

std::unique_ptr<IScoreUpdateLock> TPosixScoreStore::LockForUpdate(const std::string& path) {
  auto lock = std::make_unique<TFlockUpdateLock>(LockFilePath(path), lockTimeoutSeconds_);
  // A lock not taken gives null. Otherwise the file lock lives inside the returned object, so the
  // caller has to keep it until the update is done.
  if (!lock->Held()) return nullptr;
  return lock;
}

}  // namespace vantrel
