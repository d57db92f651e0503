// A file layer for tests: the real calls, except the one chosen to fail as a damaged disk, a full
// disk or a refused permission would make it fail.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "base/file_layer.h"

namespace vantrel::test_support {

enum class TFileCall { openForReading, makeTemporary, write, sync, close, rename };

class TFaultyFileLayer final : public IFileLayer {
 public:
  // The call that fails, and with which error.
  std::optional<TFileCall> failing;
  int error = EIO;
  // Writes take this many bytes in all before the failing write fails (a disk that fills up
  // part-way through the file).
  std::size_t bytesBeforeFullDisk = 0;
  // Every write takes no byte at all, without an error.
  bool writesTakeNothing = false;
  // When set, the size reported for every open file.
  std::optional<long long> reportedSize;
  // How often the failing call failed.
  int failures = 0;

  int Open(const std::string& path, int flags) override {
    if ((flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0 &&
        Fails(TFileCall::openForReading)) {
      return -1;
    }
    return real_.Open(path, flags);
  }
  int MakeTemporary(std::string& pattern) override {
    if (Fails(TFileCall::makeTemporary)) return -1;
    return real_.MakeTemporary(pattern);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override {
    return real_.Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, std::size_t size) override {
    if (writesTakeNothing) return 0;
    if (failing == TFileCall::write) {
      if (written_ >= bytesBeforeFullDisk) {
        Fails(TFileCall::write);
        return -1;
      }
      size = std::min(size, bytesBeforeFullDisk - written_);
    }
    const ssize_t n = real_.Write(fd, buffer, size);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n;
  }
  long long RegularFileSize(int fd) override {
    if (reportedSize) return *reportedSize;
    return real_.RegularFileSize(fd);
  }
  int ModeOf(const std::string& path) override { return real_.ModeOf(path); }
  int SetMode(int fd, int mode) override { return real_.SetMode(fd, mode); }
  int Sync(int fd) override {
    if (Fails(TFileCall::sync)) return -1;
    return real_.Sync(fd);
  }
  int Close(int fd) override {
    // The descriptor is gone either way, as with a real close that reports an error.
    const int result = real_.Close(fd);
    if (Fails(TFileCall::close)) return -1;
    return result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails(TFileCall::rename)) return -1;
    return real_.Rename(from, to);
  }
  int Unlink(const std::string& path) override { return real_.Unlink(path); }
  bool IsRegularFile(const std::string& path) override { return real_.IsRegularFile(path); }
  std::vector<std::string> List(const std::string& folder) override { return real_.List(folder); }

 private:
  bool Fails(TFileCall call) {
    if (failing != call) return false;
    ++failures;
    errno = error;
    return true;
  }

  TPosixFileLayer real_;
  std::size_t written_ = 0;
};

}  // namespace vantrel::test_support
