// The browser's high-score store: local replacement at once, the same edit again when saving.
#include "app/shared_folder_score_store.h"

#include "base/whole_file.h"
#include "game/score_file.h"

namespace vantrel {

TFileContents TSharedFolderScoreStore::ReadWholeFile(const std::string& path) {
  return vantrel::ReadWholeFile(files_, path, kScoreFileMaxBytes);
}

TFileStatus TSharedFolderScoreStore::ReplaceFile(const std::string& path,
                                                 std::string_view contents) {
  return ReplaceWholeFile(files_, path, contents);
}

void TSharedFolderScoreStore::Replaced(const std::string& path, const TFileEdit& edit) {
  // The path and the edit are copied so that they stay valid if save_ runs this after Replaced has
  // returned; the store itself is held by pointer and must outlive the save.
  auto reapply = [this, path, edit]() -> std::string {
    // Reading again applies the edit to what the file holds at that moment; an edit that yields
    // nothing stops before the write.
    const std::optional<std::string> updated = edit(ReadWholeFile(path));
    if (!updated) return "the list saved by the game could not be read";
    if (ReplaceFile(path, *updated) != TFileStatus::ok) return "the list could not be written";
    return {};
  };
  save_(std::move(reapply), [this](const std::string& failure) {
    // Empty means success, as in reapply's last return.
    if (!failure.empty())
      errors_.Report("Your score could not be saved in this browser: " + failure);
  });
}

}  // namespace vantrel
