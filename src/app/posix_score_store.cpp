// The high-score store over the engine's whole-file calls.
#include "app/posix_score_store.h"

#include "engine/whole_file.h"
#include "game/score_file.h"

namespace vantrel {

TFileContents TPosixScoreStore::ReadWholeFile(const std::string& path) {
  return vantrel::ReadWholeFile(files_, path, kScoreFileMaxBytes);
}

TFileStatus TPosixScoreStore::ReplaceFile(const std::string& path, std::string_view contents) {
  return ReplaceWholeFile(files_, path, contents);
}

}  // namespace vantrel
