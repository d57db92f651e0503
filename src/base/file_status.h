// The one status of the engine's file I/O. The rules' score store passes it on as it is, so this
// header is the only one of the engine that the rules include: plain types, no calls.
#pragma once

#include <string>

namespace vantrel {

// `missing`: there is no such file. `failed`: it cannot be read or written, or is no regular
// file. `tooLarge`: it holds more bytes than the reader takes.
enum class TFileStatus { ok, missing, failed, tooLarge };

// A whole file's bytes, when the status is `ok`.
struct TFileContents {
  TFileStatus status = TFileStatus::failed;
  std::string bytes;
};

}  // namespace vantrel
