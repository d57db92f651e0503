// The high-score store over the platform's whole-file calls.
#include "app/posix_score_store.h"

#include "engine/whole_file.h"
#include "game/score_file.h"

namespace vantrel {

TFileContents TPosixScoreStore::ReadWholeFile(const std::string& path) {
  TWholeFile file = vantrel::ReadWholeFile(files_, path, kScoreFileMaxBytes);
  switch (file.Status) {
    case TWholeFileStatus::ok:
      return {TReadStatus::ok, std::move(file.Bytes)};
    case TWholeFileStatus::missing:
      return {TReadStatus::missing, {}};
    case TWholeFileStatus::failed:
    case TWholeFileStatus::tooLarge:
      break;
  }
  return {TReadStatus::failed, {}};
}

bool TPosixScoreStore::ReplaceFile(const std::string& path, std::string_view contents) {
  return ReplaceWholeFile(files_, path, contents);
}

}  // namespace vantrel
