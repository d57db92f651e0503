// The browser's score store: the list on screen shows a score at once, and saving it again over
// what another tab saved meanwhile keeps both scores; a save that fails is reported with its
// reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/shared_folder_score_store.h"
#include "faulty_file_layer.h"
#include "game/score_file.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class TKeptReport final : public IErrorReport {
 public:
  void Report(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

// The folder's save, held until the test lets it run: `others` stands for what other tabs saved
// meanwhile (it is put in the folder before the change is made again, as syncfs does).
struct THeldSave {
  std::function<std::string()> reapply;
  std::function<void(const std::string&)> done;
  int started = 0;
};

class SharedFolderScoreStore : public ::testing::Test {
 protected:
  SharedFolderScoreStore() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-shared-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~SharedFolderScoreStore() override { fs::remove_all(folder_); }

  TSharedFolderScoreStore::TSaveFolder Save() {
    return
        [this](std::function<std::string()> reapply, std::function<void(const std::string&)> done) {
          held_.reapply = std::move(reapply);
          held_.done = std::move(done);
          ++held_.started;
        };
  }
  // Runs the held save over the file another tab left: `saved` (nullopt: no file).
  void RunSave(const std::optional<std::string>& saved, const std::string& syncFailure = "") {
    ASSERT_EQ(held_.started, 1) << "one save per score";
    if (saved) {
      std::ofstream(Path(), std::ios::binary | std::ios::trunc) << *saved;
    } else {
      fs::remove(Path());
    }
    const std::string failure = held_.reapply();
    held_.done(failure.empty() ? syncFailure : failure);
  }
  std::string Path() const { return ScoreFilePath(folder_); }
  std::string Contents() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TRankValues Ranks() const { return RankValues(Contents()); }

  std::string folder_;
  THeldSave held_;
  TKeptReport errors_;
};

TEST_F(SharedFolderScoreStore, ShowsTheScoreBeforeTheSaveRuns) {
  TSharedFolderScoreStore store(Save(), errors_);
  ASSERT_EQ(StoreFinalScore(store, folder_, 700), TScoreFileFault::none);
  EXPECT_EQ(Ranks()[0], "700");
  EXPECT_EQ(held_.started, 1);
}

TEST_F(SharedFolderScoreStore, KeepsTheScoreAnotherTabSavedMeanwhile) {
  // Both tabs started from the same list; the other one saved 900 first.
  TSharedFolderScoreStore store(Save(), errors_);
  ASSERT_EQ(StoreFinalScore(store, folder_, 500), TScoreFileFault::none);
  RunSave("1=900\r\n2=\r\n3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n");
  EXPECT_EQ(Ranks()[0], "900");
  EXPECT_EQ(Ranks()[1], "500");
  EXPECT_EQ(Ranks()[2], "");
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(SharedFolderScoreStore, EntersTheScoreOnceWhenNobodyElseSaved) {
  TSharedFolderScoreStore store(Save(), errors_);
  ASSERT_EQ(StoreFinalScore(store, folder_, 500), TScoreFileFault::none);
  RunSave(std::nullopt);  // the database had no list yet
  EXPECT_EQ(Ranks()[0], "500");
  EXPECT_EQ(Ranks()[1], "");
}

TEST_F(SharedFolderScoreStore, ReportsASaveThatFailedWithItsReason) {
  TSharedFolderScoreStore store(Save(), errors_);
  ASSERT_EQ(StoreFinalScore(store, folder_, 500), TScoreFileFault::none);
  RunSave(std::nullopt, "the browser refused to store them (QuotaExceededError)");
  ASSERT_EQ(errors_.messages.size(), 1u);
  EXPECT_EQ(errors_.messages[0],
            "Your score could not be saved in this browser: the browser refused to store them "
            "(QuotaExceededError)");
}

TEST_F(SharedFolderScoreStore, ReportsAListThatCannotBeWrittenAgain) {
  test_support::TFaultyFileLayer files;
  TSharedFolderScoreStore store(Save(), errors_, files);
  ASSERT_EQ(StoreFinalScore(store, folder_, 500), TScoreFileFault::none);
  files.failing = test_support::TFileCall::rename;
  RunSave(std::nullopt);
  ASSERT_EQ(errors_.messages.size(), 1u);
  EXPECT_EQ(errors_.messages[0],
            "Your score could not be saved in this browser: the list could not be written");
}

TEST_F(SharedFolderScoreStore, StartsNoSaveWhenTheScoreWasNotEntered) {
  test_support::TFaultyFileLayer files;
  files.failing = test_support::TFileCall::rename;
  TSharedFolderScoreStore store(Save(), errors_, files);
  EXPECT_EQ(StoreFinalScore(store, folder_, 500), TScoreFileFault::cannotWrite);
  EXPECT_EQ(held_.started, 0);
}

}  // namespace
}  // namespace vantrel
