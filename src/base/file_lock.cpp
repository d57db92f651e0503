// Advisory file locks through flock, polled so that a stuck holder costs a bounded wait.
#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vantrel {

TFileLock::TFileLock(const std::string& path, double timeoutSeconds) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + duration<double>(timeoutSeconds);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(milliseconds(2));
  }
  ::close(fd);
}

TFileLock::~TFileLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantrel
