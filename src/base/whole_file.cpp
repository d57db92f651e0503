// Whole-file reading and replacement in one step over the file layer.
#include "base/whole_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace vantrel {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kNewFileMode = 0644;
// Between the file's name and mkostemp's six characters: a part that no person puts in a name.
constexpr std::string_view kTemporaryInfix = ".vantrel-tmp-";
constexpr std::size_t kUniquePart = 6;

// Closes a descriptor on every way out of a scope.
class TOpenFile {
 public:
  TOpenFile(IFileLayer& files, int fd) : files_(files), fd_(fd) {}
  ~TOpenFile() {
    if (fd_ >= 0) files_.Close(fd_);
  }
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  int get() const { return fd_; }
  // Closes now and says whether the close succeeded (a delayed write error shows up here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return files_.Close(fd) == 0;
  }

 private:
  IFileLayer& files_;
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A failure here comes after the rename, when the new file is already in place; some file
// systems cannot flush a folder at all, so it is not treated as a failed replacement.
void FlushFolder(IFileLayer& files, const std::string& folder) {
  TOpenFile dir(files, files.Open(folder, O_RDONLY | O_DIRECTORY));
  if (dir.get() >= 0) (void)files.Sync(dir.get());
}

void RemoveLeftovers(IFileLayer& files, const std::string& folder, const std::string& name) {
  for (const std::string& entry : files.List(folder)) {
    if (!IsTemporaryNameOf(entry, name)) continue;
    const std::string path = folder + "/" + entry;
    if (files.IsRegularFile(path)) (void)files.Unlink(path);
  }
}

}  // namespace

bool WriteAll(IFileLayer& files, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = files.Write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would otherwise be retried for ever.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    bytes.remove_prefix(std::min(static_cast<std::size_t>(n), bytes.size()));
  }
  return true;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view fileName) {
  const std::size_t prefix = 1 + fileName.size() + kTemporaryInfix.size();
  if (entry.size() != prefix + kUniquePart) return false;
  if (entry.front() != '.' || entry.substr(1, fileName.size()) != fileName ||
      entry.substr(1 + fileName.size(), kTemporaryInfix.size()) != kTemporaryInfix) {
    return false;
  }
  const std::string_view unique = entry.substr(prefix);
  return std::all_of(unique.begin(), unique.end(), IsLetterOrDigit);
}

TFileContents ReadWholeFile(IFileLayer& files, const std::string& path, std::size_t maxBytes) {
  // Not blocking, so that a pipe of that name cannot stall the caller.
  TOpenFile file(files, files.Open(path, O_RDONLY | O_NONBLOCK));
  if (file.get() < 0) {
    return {errno == ENOENT ? TFileStatus::missing : TFileStatus::failed, {}};
  }
  const long long size = files.RegularFileSize(file.get());
  if (size < 0) return {TFileStatus::failed, {}};
  if (static_cast<unsigned long long>(size) > maxBytes) return {TFileStatus::tooLarge, {}};

  TFileContents result{TFileStatus::ok, {}};
  // One byte more than the size, so that the end of the file is seen without growing; a file
  // that grows while it is read is read on, within the limit.
  result.bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == result.bytes.size()) {
      if (used > maxBytes) return {TFileStatus::tooLarge, {}};
      result.bytes.resize(used + kReadChunk);
    }
    const ssize_t n =
        files.Read(file.get(), result.bytes.data() + used, result.bytes.size() - used);
    if (n > 0) {
      used += static_cast<std::size_t>(n);
    } else if (n == 0) {
      if (used > maxBytes) return {TFileStatus::tooLarge, {}};
      result.bytes.resize(used);
      return result;
    } else if (errno != EINTR) {
      return {TFileStatus::failed, {}};
    }
  }
}

TFileStatus ReplaceWholeFile(IFileLayer& files, const std::string& path,
                             std::string_view contents) {
  return ReplaceFileWith(files, path, [&](int fd) { return WriteAll(files, fd, contents); });
}

TFileStatus ReplaceFileWith(IFileLayer& files, const std::string& path,
                            const std::function<bool(int fd)>& write) {
  const std::string folder = FolderOf(path);
  const std::string name = NameOf(path);
  std::string temporary =
      folder + "/." + name + std::string(kTemporaryInfix) + std::string(kUniquePart, 'X');

  TOpenFile file(files, files.MakeTemporary(temporary));
  if (file.get() < 0) return TFileStatus::failed;
  const int oldMode = files.ModeOf(path);
  (void)files.SetMode(file.get(), oldMode >= 0 ? oldMode : kNewFileMode);
  const bool written = write(file.get()) && files.Sync(file.get()) == 0;
  if (!file.Close() || !written || files.Rename(temporary, path) != 0) {
    const int why = errno;
    (void)files.Unlink(temporary);
    errno = why;
    return TFileStatus::failed;
  }
  FlushFolder(files, folder);
  RemoveLeftovers(files, folder, name);
  return TFileStatus::ok;
}

}  // namespace vantrel
