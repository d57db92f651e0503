// Two games ending at once: game over's read, rank and replace of score.txt under the store's
// lock, so that neither score is lost; and a lock that cannot be had in time does not stop a
// game from recording.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/posix_score_store.h"
#include "base/file_lock.h"
#include "game/score_file.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class ScoreLock : public ::testing::Test {
 protected:
  ScoreLock() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-lock-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    path_ = ScoreFilePath(folder_);
  }
  ~ScoreLock() override { fs::remove_all(folder_); }

  void WriteList(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string List() {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string folder_;
  std::string path_;
};

constexpr const char* kEmptyList = "1=\r\n2=\r\n3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n";

// Game over of one game in a process of its own: waits until the gate's write end is closed,
// then records `score` as GameOverStep does; exits 0 when nothing was reported to the player.
pid_t StartGameOver(const std::string& folder, int score, const int gate[2]) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(gate[1]);
  char byte;
  while (::read(gate[0], &byte, 1) > 0) {
  }
  TPosixScoreStore store;
  ::_exit(RecordFinalScore(store, folder, score).has_value() ? 1 : 0);
}

// Both games' scores must be in the list after every round; without the lock the second
// game's read comes before the first one's replace often enough to lose a score within a few
// dozen rounds.
TEST_F(ScoreLock, TwoGamesEndingTogetherBothLandTheirScoresEveryTime) {
  constexpr int kRounds = 150;
  int lost = 0, reported = 0;
  std::string firstFault;
  for (int round = 0; round < kRounds; ++round) {
    WriteList(kEmptyList);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t a = StartGameOver(folder_, 700, gate);
    const pid_t b = StartGameOver(folder_, 500, gate);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ::close(gate[0]);
    ::close(gate[1]);  // both start at once
    bool failed = false;
    for (const pid_t pid : {a, b}) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // Without the lock one writer can also clear away the other's temporary file as a
      // leftover, and its replace then fails.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    const TRankValues ranks = RankValues(List());
    const bool bothThere = ranks[0] == "700" && ranks[1] == "500";
    reported += failed ? 1 : 0;
    lost += bothThere ? 0 : 1;
    if ((failed || !bothThere) && firstFault.empty()) {
      firstFault =
          "round " + std::to_string(round) + (failed ? ", a failure reported" : "") + ": " + List();
    }
  }
  EXPECT_EQ(lost, 0) << lost << " of " << kRounds << " rounds lost a score";
  EXPECT_EQ(reported, 0) << reported << " of " << kRounds << " rounds reported a failure";
  EXPECT_TRUE(firstFault.empty()) << "first: " << firstFault;
}

// The lock is held from the read to the replace: at both moments another taker is kept out.
class ProbingStore final : public IScoreStore {
 public:
  ProbingStore(TPosixScoreStore& real, std::string lockPath)
      : real_(real), lockPath_(std::move(lockPath)) {}
  TFileContents ReadWholeFile(const std::string& path) override {
    lockedAtRead = !TFileLock(lockPath_, 0.0).Held();
    return real_.ReadWholeFile(path);
  }
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override {
    lockedAtReplace = !TFileLock(lockPath_, 0.0).Held();
    return real_.ReplaceFile(path, contents);
  }
  std::unique_ptr<IScoreUpdateLock> LockForUpdate(const std::string& path) override {
    return real_.LockForUpdate(path);
  }
  bool lockedAtRead = false;
  bool lockedAtReplace = false;

 private:
  TPosixScoreStore& real_;
  std::string lockPath_;
};

TEST_F(ScoreLock, IsHeldFromTheReadToTheReplaceAndLetGoAfter) {
  WriteList(kEmptyList);
  TPosixScoreStore real;
  const std::string lockPath = TPosixScoreStore::LockFilePath(path_);
  EXPECT_EQ(lockPath, folder_ + "/.score.txt.lock");
  ProbingStore store(real, lockPath);
  EXPECT_EQ(StoreFinalScore(store, folder_, 300), TScoreFileFault::none);
  EXPECT_TRUE(store.lockedAtRead);
  EXPECT_TRUE(store.lockedAtReplace);
  EXPECT_TRUE(TFileLock(lockPath, 0.0).Held()) << "the lock outlived the update";
  EXPECT_EQ(RankValues(List())[0], "300");
}

// A game that finds the lock held past its timeout (a stuck game) still records its score and
// says nothing to the player.
TEST_F(ScoreLock, AGameThatCannotTakeTheLockInTimeRecordsAnywayAndSaysNothing) {
  WriteList(kEmptyList);
  TFileLock stuck(TPosixScoreStore::LockFilePath(path_), 0.0);
  ASSERT_TRUE(stuck.Held());
  TPosixScoreStore store(PosixFileLayer(), 0.05);
  EXPECT_EQ(store.LockForUpdate(path_), nullptr);
  EXPECT_EQ(RecordFinalScore(store, folder_, 640), std::nullopt);
  EXPECT_EQ(RankValues(List())[0], "640");
}

// A lock let go within the timeout is taken: the waiting game records under it.
TEST_F(ScoreLock, AGameWaitsForALockLetGoWithinItsTimeout) {
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(gate[0]);
    TFileLock held(TPosixScoreStore::LockFilePath(path_), 0.0);
    (void)::write(gate[1], held.Held() ? "y" : "n", 1);
    ::usleep(200 * 1000);
    ::_exit(0);
  }
  ::close(gate[1]);
  char byte = 0;
  ASSERT_EQ(::read(gate[0], &byte, 1), 1);
  ::close(gate[0]);
  ASSERT_EQ(byte, 'y');
  TPosixScoreStore store;
  EXPECT_NE(store.LockForUpdate(path_), nullptr);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
}

// Without a folder to put the lock file in, nothing is locked and the store reports as before.
TEST_F(ScoreLock, AMissingFolderTakesNoLockAndFailsAsBefore) {
  TPosixScoreStore store;
  const std::string missing = folder_ + "/no-such-folder";
  EXPECT_EQ(store.LockForUpdate(ScoreFilePath(missing)), nullptr);
  EXPECT_EQ(StoreFinalScore(store, missing, 100), TScoreFileFault::cannotWrite);
}

}  // namespace
}  // namespace vantrel
