// The one status of file I/O, for every room: the score store passes it on to the rules as it is,
// and the engine's pictures report it. Plain types, no calls.
#pragma once

#include <string>

namespace vantrel {

// `missing`: there is no such file. `failed`: it cannot be read or written, or is no regular
// file. `tooLarge`: it holds more bytes than the reader takes. `damaged`: it was read whole but
// its bytes are not what the reader takes (a truncated or foreign picture).
enum class TFileStatus { ok, missing, failed, tooLarge, damaged };

// A whole file's bytes, when the status is `ok`.
struct TFileContents {
  TFileStatus status = TFileStatus::failed;
  std::string bytes;
};

}  // namespace vantrel
