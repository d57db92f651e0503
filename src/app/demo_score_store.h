// A high-score list kept in memory: the demo's, so that a demo never touches the player's file
// (and the score-file fuzzer's).
#pragma once

#include <map>
#include <string>

#include "game/score_store.h"

namespace vantrel {

// Starts with no file at all (an empty list); a replace keeps the new contents for the run.
class TDemoScoreStore final : public IScoreStore {
 public:
  TFileContents ReadWholeFile(const std::string& path) override {
    const auto it = files_.find(path);
    if (it == files_.end()) return {TFileStatus::missing, {}};
    return {TFileStatus::ok, it->second};
  }
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override {
    files_[path] = std::string(contents);
    return TFileStatus::ok;
  }

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace vantrel
