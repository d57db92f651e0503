// An advisory lock on a file of its own (flock), for updates that read a file and then replace
// it: the lock file stays in place while the file it guards is renamed over.
#pragma once

#include <string>

namespace vantrel {

// Holds an exclusive flock on the lock file for its lifetime. Processes that take the same
// lock wait for each other; nothing else is kept out.
class TFileLock {
 public:
  // Opens (creating if need be) the lock file at `path` and takes the lock, trying again until
  // `timeoutSeconds` have passed. Held() tells whether it was taken: a folder that cannot be
  // written, or a holder that does not let go in time, leaves it untaken.
  TFileLock(const std::string& path, double timeoutSeconds);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vantrel
