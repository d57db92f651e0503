// The POSIX score store: whole-file reads, atomic replacement, and a writer killed mid-way
// leaving the old list or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/posix_score_store.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, so that counting its entries shows leftovers and removing
// it takes away whatever the test made. path_ is only a name at first; the file is absent until a
// test creates it.
class PosixScoreStore : public ::testing::Test {
 protected:
  PosixScoreStore() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-scores-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer.
    folder_ = ::mkdtemp(pattern.data());
    path_ = folder_ + "/score.txt";
  }
  ~PosixScoreStore() override { fs::remove_all(folder_); }

  void WriteFile(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  int EntriesInFolder() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), {}));
  }

  std::string folder_;
  std::string path_;
  TPosixScoreStore store_;
};

TEST_F(PosixScoreStore, ReadsMissingAndExistingFiles) {
  EXPECT_EQ(store_.ReadWholeFile(path_).status, TReadStatus::missing);
  // The length is given because the text holds a zero byte, which would otherwise end it after 5
  // of its 13 bytes.
  const std::string bytes("1=5\r\n\0binary\n", 13);
  WriteFile(bytes);
  const TFileContents read = store_.ReadWholeFile(path_);
  EXPECT_EQ(read.status, TReadStatus::ok);
  EXPECT_EQ(read.bytes, bytes);
}

TEST_F(PosixScoreStore, AFolderInPlaceOfTheFileCannotBeReadOrReplaced) {
  fs::create_directory(path_);
  // Something is there but cannot be read, so the status is failed and not missing, and
  // RecordFinalScore stops at the read.
  EXPECT_EQ(store_.ReadWholeFile(path_).status, TReadStatus::failed);
  EXPECT_FALSE(store_.ReplaceFile(path_, "1=1\r\n"));
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(EntriesInFolder(), 1);  // no temporary file left behind
  EXPECT_EQ(RecordFinalScore(store_, folder_, 10), "Cannot open file score.txt");
}

TEST_F(PosixScoreStore, ReplacesWholeAndKeepsThePermissions) {
  // Longer than its replacement, so that overwriting in place without truncation would leave a
  // tail behind.
  WriteFile("old contents that are longer than the new ones\n");
  ::chmod(path_.c_str(), 0640);
  ASSERT_TRUE(store_.ReplaceFile(path_, "new"));
  EXPECT_EQ(store_.ReadWholeFile(path_).bytes, "new");
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(PosixScoreStore, AMissingFolderCannotBeWritten) {
  const std::string elsewhere = folder_ + "/no-such-folder/score.txt";
  // A missing folder reads like a missing file, so RecordFinalScore goes on with an empty list and
  // fails only at the write, hence the other message.
  EXPECT_EQ(store_.ReadWholeFile(elsewhere).status, TReadStatus::missing);
  EXPECT_FALSE(store_.ReplaceFile(elsewhere, "x"));
  EXPECT_EQ(RecordFinalScore(store_, folder_ + "/no-such-folder", 10),
            "Cannot create file score.txt");
}

TEST_F(PosixScoreStore, GameOverCreatesAMissingFileAndRanksIntoAnExistingOne) {
  EXPECT_EQ(RecordFinalScore(store_, folder_, 75), "");
  EXPECT_EQ(store_.ReadWholeFile(path_).bytes, "1=75\r\n");
  EXPECT_EQ(RecordFinalScore(store_, folder_, 90), "");
  EXPECT_EQ(store_.ReadWholeFile(path_).bytes, "1=90\r\n2=75\r\n");
}

// A large list, so that a write that is not atomic would be caught half done.
std::string ScoreList(int top) {
  // The scores run from top - 1 down to top - 10: 999 to 990 for 1000, and 1999 to 1990 for 2000.
  // The two lists thus differ in each rank, while the padding brings both to about 83,000 bytes.
  std::string text;
  for (int rank = 1; rank <= 10; ++rank) {
    text += std::to_string(rank) + "=" + std::to_string(top - rank) + "\r\n";
  }
  for (int i = 0; i < 4000; ++i) text += "# padding line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(PosixScoreStore, AKilledWriterLeavesTheOldOrTheNewListWhole) {
  const std::string first = ScoreList(1000);
  const std::string second = ScoreList(2000);
  ASSERT_TRUE(store_.ReplaceFile(path_, first));
  int sawSecond = 0;
  for (int attempt = 0; attempt < 120; ++attempt) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(ready[0]);
      TPosixScoreStore store;
      (void)::write(ready[1], "r", 1);
      // Runs until the kill, so the child never returns into the test runner.
      for (int i = 0;; ++i) store.ReplaceFile(path_, i % 2 == 0 ? second : first);
    }
    ::close(ready[1]);
    char byte;
    // Blocks until the child is about to write, so that the delay counts from there and not from
    // the fork. With the parent's write end closed, a child that died early would give 0 bytes
    // instead of a hang.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>((attempt * 397) % 4000));  // varying moments, 0 to 4 ms
    ::kill(writer, SIGKILL);
    int status = 0;
    // The writer must be gone before the file is read, or the list could still change under the
    // check.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));

    const TFileContents now = store_.ReadWholeFile(path_);
    ASSERT_EQ(now.status, TReadStatus::ok) << "attempt " << attempt;
    ASSERT_TRUE(now.bytes == first || now.bytes == second)
        << "attempt " << attempt << ": " << now.bytes.size() << " bytes";
    if (now.bytes == second) ++sawSecond;
  }
  // Recorded but not asserted, since the moment of the kill decides which list is found.
  RecordProperty("NewListSeen", sawSecond);
}

}  // namespace
}  // namespace vantrel
