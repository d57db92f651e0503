// The real POSIX file calls.
#include "base/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vantrel {

// No mode is passed on, so the flags must not include O_CREAT; new files come from MakeTemporary.
int TPosixFileLayer::Open(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC);
}

int TPosixFileLayer::MakeTemporary(std::string& pattern) {
  // mkostemp writes the chosen name into the string's own buffer, which is how ReplaceFileWith
  // knows what to rename or unlink afterwards.
  return ::mkostemp(pattern.data(), O_CLOEXEC);
}

ssize_t TPosixFileLayer::Read(int fd, void* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}

ssize_t TPosixFileLayer::Write(int fd, const void* buffer, std::size_t size) {
  return ::write(fd, buffer, size);
}

long long TPosixFileLayer::RegularFileSize(int fd) {
  struct stat st;
  // Asks about the open descriptor, not a path, so the answer holds for the file being read even
  // if another is renamed over its name meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

int TPosixFileLayer::ModeOf(const std::string& path) {
  struct stat st;
  // The mask drops the file type bits, so 0100644 comes back as 0644, fit to hand to SetMode.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int TPosixFileLayer::SetMode(int fd, int mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode));
}

int TPosixFileLayer::Sync(int fd) {
  return ::fsync(fd);
}

int TPosixFileLayer::Close(int fd) {
  return ::close(fd);
}

int TPosixFileLayer::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int TPosixFileLayer::Unlink(const std::string& path) {
  return ::unlink(path.c_str());
}

bool TPosixFileLayer::IsRegularFile(const std::string& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so RemoveLeftovers passes over a link that bears a
  // temporary file's name.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> TPosixFileLayer::List(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  // The names are copied out before the folder is closed, so the caller may unlink entries while
  // going through the list.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

IFileLayer& PosixFileLayer() {
  static TPosixFileLayer layer;
  return layer;
}

}  // namespace vantrel
