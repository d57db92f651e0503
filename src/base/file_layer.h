// The POSIX file calls that whole-file reading and replacement need, behind an interface so that
// tests can make any one of them fail (a full disk, a failing write, a file that cannot be read).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

// Each call returns what its POSIX namesake returns; on failure -1 and the error code in errno.
class IFileLayer {
 public:
  virtual ~IFileLayer() = default;
  virtual int Open(const std::string& path, int flags) = 0;
  // Creates and opens a unique file from `pattern`, whose last six characters are "XXXXXX" and
  // are replaced in place, as mkostemp does.
  virtual int MakeTemporary(std::string& pattern) = 0;
  virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t Write(int fd, const void* buffer, std::size_t size) = 0;
  // The size in bytes of an open regular file; -1 for anything else (a folder, a pipe).
  virtual long long RegularFileSize(int fd) = 0;
  // The permission bits of the file at `path`, or -1 when there is no such file.
  virtual int ModeOf(const std::string& path) = 0;
  virtual int SetMode(int fd, int mode) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  virtual bool IsRegularFile(const std::string& path) = 0;
  // The names in a folder (without "." and ".."); empty when it cannot be listed.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
};

// The real calls.
class TPosixFileLayer final : public IFileLayer {
 public:
  int Open(const std::string& path, int flags) override;
  int MakeTemporary(std::string& pattern) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* buffer, std::size_t size) override;
  long long RegularFileSize(int fd) override;
  int ModeOf(const std::string& path) override;
  int SetMode(int fd, int mode) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  bool IsRegularFile(const std::string& path) override;
  std::vector<std::string> List(const std::string& folder) override;
};

// The one real file layer of the process.
IFileLayer& PosixFileLayer();

}  // namespace vantrel
