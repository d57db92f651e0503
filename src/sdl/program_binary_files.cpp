// Program binaries as whole files, read with a size limit and replaced in one step.
#include "sdl/program_binary_files.h"

#include <filesystem>
#include <system_error>

#include "base/file_layer.h"
#include "base/whole_file.h"

namespace vantrel {

namespace {

// Far above any program of ours (a few tens of kilobytes), so that a stray large file is not
// read whole.
constexpr std::size_t kMaxBinaryBytes = 16u << 20;

}  // namespace

std::string TProgramBinaryFiles::PathOf(std::string_view name) const {
  return folder_ + "/" + std::string(name) + ".bin";
}

std::string TProgramBinaryFiles::Load(std::string_view name) {
  TFileContents contents = ReadWholeFile(PosixFileLayer(), PathOf(name), kMaxBinaryBytes);
  return contents.status == TFileStatus::ok ? std::move(contents.bytes) : std::string();
}

void TProgramBinaryFiles::Save(std::string_view name, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return;
  (void)ReplaceWholeFile(PosixFileLayer(), PathOf(name), bytes);
}

}  // namespace vantrel
