// The high-score store of the browser: the file in a folder that the page saves to a store that
// every tab of the game shares (IndexedDB), where another tab may have saved its own score since.
#pragma once

#include <functional>
#include <string>

#include "base/error_report.h"
#include "base/file_layer.h"
#include "game/score_store.h"

namespace vantrel {

// Reads and replaces the file in the folder at once, so that the list on screen shows a new score
// straight away; then has the folder saved (TSaveFolder), making the same edit again to what the
// other tabs saved meanwhile (the `reapply` handed to the save), so that two games ending together
// both keep their score. A save that fails is reported: "Your score could not be saved in this
// browser: <why>".
class TSharedFolderScoreStore final : public IScoreStore {
 public:
  // Starts saving the folder: fills it with what is saved, calls `reapply` (why it could not
  // make the change again, or an empty text), saves it, then calls `done` with why the save
  // failed (empty: it succeeded).
  using TSaveFolder = std::function<void(std::function<std::string()> reapply,
                                         std::function<void(const std::string& failure)> done)>;

  TSharedFolderScoreStore(TSaveFolder save, IErrorReport& errors,
                          IFileLayer& files = PosixFileLayer())
      : save_(std::move(save)), errors_(errors), files_(files) {}

  TFileContents ReadWholeFile(const std::string& path) override;
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override;
  void Replaced(const std::string& path, const TFileEdit& edit) override;

 private:
  TSaveFolder save_;
  IErrorReport& errors_;
  IFileLayer& files_;
};

}  // namespace vantrel
