// The score store on real files: whole-file reads, atomic replacement, a writer killed mid-way
// leaving the old list or the new one, whole, what killed writers leave behind, and a failing or
// full disk through an injected file layer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "app/posix_score_store.h"
#include "base/whole_file.h"
#include "faulty_file_layer.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test_support::TFaultyFileLayer;
using test_support::TFileCall;

class PosixScoreStore : public ::testing::Test {
 protected:
  PosixScoreStore() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-scores-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    path_ = folder_ + "/score.txt";
  }
  ~PosixScoreStore() override {
    ::chmod(folder_.c_str(), 0700);
    fs::remove_all(folder_);
  }

  void WriteFile(const std::string& bytes) { WriteFileAt(path_, bytes); }
  void WriteFileAt(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The folder's names but the lock file that game over's updates leave beside the list for
  // good (the lock tests look at it).
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
      if (e.path().string() == TPosixScoreStore::LockFilePath(path_)) continue;
      names.insert(e.path().filename().string());
    }
    return names;
  }
  int EntriesInFolder() const { return static_cast<int>(Entries().size()); }
  std::string Contents() { return store_.ReadWholeFile(path_).bytes; }

  std::string folder_;
  std::string path_;
  TPosixScoreStore store_;
};

TEST_F(PosixScoreStore, ReadsMissingAndExistingFiles) {
  EXPECT_EQ(store_.ReadWholeFile(path_).status, TFileStatus::missing);
  const std::string bytes("1=5\r\n\0binary\n", 13);
  WriteFile(bytes);
  const TFileContents read = store_.ReadWholeFile(path_);
  EXPECT_EQ(read.status, TFileStatus::ok);
  EXPECT_EQ(read.bytes, bytes);
}

TEST_F(PosixScoreStore, AFolderInPlaceOfTheFileCannotBeReadOrReplaced) {
  fs::create_directory(path_);
  EXPECT_EQ(store_.ReadWholeFile(path_).status, TFileStatus::failed);
  EXPECT_EQ(store_.ReplaceFile(path_, "1=1\r\n"), TFileStatus::failed);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(EntriesInFolder(), 1);  // no temporary file left behind
  EXPECT_EQ(RecordFinalScore(store_, folder_, 10), "Cannot open file score.txt");
  EXPECT_EQ(LoadHighScoreText(store_, folder_).error, "Cannot open file score.txt");
}

// A pipe of that name has no end: reading it must not wait for a writer that never comes.
TEST_F(PosixScoreStore, APipeInPlaceOfTheFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(LoadHighScoreText(store_, folder_).error, "Cannot open file score.txt");
  EXPECT_EQ(RecordFinalScore(store_, folder_, 10), "Cannot open file score.txt");
}

TEST_F(PosixScoreStore, ReplacesWholeAndKeepsThePermissions) {
  WriteFile("old contents that are longer than the new ones\n");
  ::chmod(path_.c_str(), 0640);
  ASSERT_EQ(store_.ReplaceFile(path_, "new"), TFileStatus::ok);
  EXPECT_EQ(Contents(), "new");
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(PosixScoreStore, AMissingFolderCannotBeWritten) {
  const std::string elsewhere = folder_ + "/no-such-folder/score.txt";
  EXPECT_EQ(store_.ReadWholeFile(elsewhere).status, TFileStatus::missing);
  EXPECT_EQ(store_.ReplaceFile(elsewhere, "x"), TFileStatus::failed);
  EXPECT_EQ(RecordFinalScore(store_, folder_ + "/no-such-folder", 10),
            "Cannot create file score.txt");
}

TEST_F(PosixScoreStore, GameOverCreatesAMissingFileAndRanksIntoAnExistingOne) {
  EXPECT_EQ(RecordFinalScore(store_, folder_, 75), std::nullopt);
  EXPECT_EQ(Contents(), "1=75\r\n");
  EXPECT_EQ(RecordFinalScore(store_, folder_, 90), std::nullopt);
  EXPECT_EQ(Contents(), "1=90\r\n2=75\r\n");
}

// A writer killed between creating its temporary file and the rename leaves that file behind.
// The next replacement that succeeds removes such files of the store's own naming, and nothing
// else; one that fails leaves them for a later one. Left-overs of the naming of earlier versions
// (".score.txt." and six characters) cannot be told from a player's own files and stay.
TEST_F(PosixScoreStore, LeftoversOfKilledWritersGoWithTheNextReplacementAndNothingElse) {
  WriteFile("1=10\r\n");
  const std::set<std::string> leftovers = {".score.txt.vantrel-tmp-Ab3dE9",
                                           ".score.txt.vantrel-tmp-zzzzzz",
                                           ".score.txt.vantrel-tmp-000000"};
  const std::set<std::string> others = {".score.txt.abc",
                                        ".score.txt.ABCDEFG",
                                        ".score.txt.AB_DEF",
                                        ".score.txt.AB DEF",
                                        ".score.txt.Ab3dE9",
                                        ".score.txt.backup",
                                        ".score.txt.vantrel-tmp-Ab3dE",
                                        ".score.txt.vantrel-tmp-Ab3dE9x",
                                        ".score.txt.vantrel-tmp-Ab3d-9",
                                        ".score.txt.vantrel-temp-Ab3dE9",
                                        ".other.txt.vantrel-tmp-ABCDEF",
                                        "score.txt.vantrel-tmp-ABCDEF",
                                        ".score.txt",
                                        "..score.txt.vantrel-tmp-ABCDEF",
                                        "notes.txt"};
  for (const std::string& name : leftovers) WriteFileAt(folder_ + "/" + name, "1=99\r\n");
  for (const std::string& name : others) WriteFileAt(folder_ + "/" + name, "keep");
  // A folder and a link of the same naming are not files the store made.
  fs::create_directory(folder_ + "/.score.txt.vantrel-tmp-QWERTY");
  fs::create_symlink(folder_ + "/notes.txt", folder_ + "/.score.txt.vantrel-tmp-LINK01");

  TFaultyFileLayer full;
  full.failing = TFileCall::write;
  full.error = ENOSPC;
  TPosixScoreStore failing(full);
  EXPECT_EQ(RecordFinalScore(failing, folder_, 20), "Cannot create file score.txt");
  for (const std::string& name : leftovers) EXPECT_TRUE(Entries().count(name)) << name;

  EXPECT_EQ(RecordFinalScore(store_, folder_, 20), std::nullopt);
  std::set<std::string> expected = others;
  expected.insert({"score.txt", ".score.txt.vantrel-tmp-QWERTY", ".score.txt.vantrel-tmp-LINK01"});
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Contents(), "1=20\r\n2=10\r\n");
  for (const std::string& name : others) {
    EXPECT_EQ(store_.ReadWholeFile(folder_ + "/" + name).bytes, "keep") << name;
  }
}

TEST(TemporaryNames, OnlyTheStoresOwnNaming) {
  const struct {
    const char* entry;
    const char* file;
    bool ours;
  } cases[] = {
      {".score.txt.vantrel-tmp-aZ09bY", "score.txt", true},
      {".a.vantrel-tmp-XXXXXX", "a", true},
      {".lit.bin.vantrel-tmp-000000", "lit.bin", true},
      // A player's own copies beside the list, and the naming of earlier versions.
      {".score.txt.backup", "score.txt", false},
      {".score.txt.before", "score.txt", false},
      {".score.txt.aZ09bY", "score.txt", false},
      {".score.txt.vantrel-tmp-aZ09b", "score.txt", false},
      {".score.txt.vantrel-tmp-aZ09b-", "score.txt", false},
      {".score.txt.vantrel-tmp-aZ09bYc", "score.txt", false},
      {".score.txt.vantrel-tmpXaZ09bY", "score.txt", false},
      {".score.txt-vantrel-tmp-aZ09bY", "score.txt", false},
      {"xscore.txt.vantrel-tmp-aZ09bY", "score.txt", false},
      {".scores.tx.vantrel-tmp-aZ09bY", "score.txt", false},
      {"", "score.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryNameOf(c.entry, c.file), c.ours) << c.entry;
}

// Each way the disk can fail a replacement: the message is given once, the old list is intact
// and no temporary file stays behind. A write that takes nothing does not hang.
TEST_F(PosixScoreStore, AFailingOrFullDiskKeepsTheOldListWhole) {
  struct Case {
    const char* what;
    TFileCall call;
    int error;
    std::size_t bytesBeforeFullDisk;
    bool writesTakeNothing;
  };
  const Case cases[] = {
      {"no room for the temporary file", TFileCall::makeTemporary, ENOSPC, 0, false},
      {"read-only folder", TFileCall::makeTemporary, EACCES, 0, false},
      {"read-only file system", TFileCall::makeTemporary, EROFS, 0, false},
      {"write error", TFileCall::write, EIO, 0, false},
      {"disk full part-way through", TFileCall::write, ENOSPC, 7, false},
      {"quota exceeded", TFileCall::write, EDQUOT, 3, false},
      {"writes that take nothing", TFileCall::write, 0, 0, true},
      {"flush to disk fails", TFileCall::sync, EIO, 0, false},
      {"close reports a delayed error", TFileCall::close, ENOSPC, 0, false},
      {"rename fails", TFileCall::rename, EIO, 0, false},
  };
  const std::string old = "1=500\r\n2=400\r\n# comment\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(old);
    TFaultyFileLayer layer;
    layer.failing = c.call;
    layer.error = c.error;
    layer.bytesBeforeFullDisk = c.bytesBeforeFullDisk;
    layer.writesTakeNothing = c.writesTakeNothing;
    TPosixScoreStore store(layer);
    EXPECT_EQ(RecordFinalScore(store, folder_, 450), "Cannot create file score.txt");
    EXPECT_EQ(Contents(), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"score.txt"});
    // The same disk, working again: the list gets the score.
    EXPECT_EQ(RecordFinalScore(store_, folder_, 450), std::nullopt);
    EXPECT_EQ(Contents(), "1=500\r\n2=450\r\n# comment\r\n3=400\r\n");
  }
}

// A file that cannot be read is neither shown nor written over. Permissions do not stop root,
// so the refusal comes from the file layer; the real permission test runs only for other users.
TEST_F(PosixScoreStore, AnUnreadableFileIsReportedAndLeftAlone) {
  WriteFile("1=500\r\n");
  TFaultyFileLayer layer;
  layer.failing = TFileCall::openForReading;
  layer.error = EACCES;
  TPosixScoreStore store(layer);
  EXPECT_EQ(LoadHighScoreText(store, folder_).error, "Cannot open file score.txt");
  EXPECT_EQ(RecordFinalScore(store, folder_, 900), "Cannot open file score.txt");
  EXPECT_EQ(Contents(), "1=500\r\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"score.txt"});
}

TEST_F(PosixScoreStore, AnUnreadableFileOnDisk) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads a file of mode 000; the file layer test covers it";
  WriteFile("1=500\r\n");
  ::chmod(path_.c_str(), 0);
  EXPECT_EQ(LoadHighScoreText(store_, folder_).error, "Cannot open file score.txt");
  EXPECT_EQ(RecordFinalScore(store_, folder_, 900), "Cannot open file score.txt");
  ::chmod(path_.c_str(), 0600);
  EXPECT_EQ(Contents(), "1=500\r\n");
}

TEST_F(PosixScoreStore, AReadOnlyFolderOnDiskAtGameOver) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes into a folder of mode 555; the file layer test covers it";
  WriteFile("1=500\r\n");
  ::chmod(folder_.c_str(), 0555);
  EXPECT_EQ(LoadHighScoreText(store_, folder_).error, std::nullopt);
  EXPECT_EQ(RecordFinalScore(store_, folder_, 900), "Cannot create file score.txt");
  ::chmod(folder_.c_str(), 0700);
  EXPECT_EQ(Contents(), "1=500\r\n");
  EXPECT_EQ(EntriesInFolder(), 1);
}

// A file larger than any list the game writes is not read into memory at all.
TEST_F(PosixScoreStore, AnOversizedFileIsRefusedAndKept) {
  WriteFile("1=500\r\n");
  TFaultyFileLayer layer;
  layer.reportedSize = static_cast<long long>(kScoreFileMaxBytes) + 1;
  TPosixScoreStore store(layer);
  EXPECT_EQ(LoadHighScoreText(store, folder_).error, "Cannot open file score.txt");
  EXPECT_EQ(RecordFinalScore(store, folder_, 900), "Cannot open file score.txt");
  EXPECT_EQ(Contents(), "1=500\r\n");
  layer.reportedSize = static_cast<long long>(kScoreFileMaxBytes);
  EXPECT_EQ(LoadHighScoreText(store, folder_).error, std::nullopt);
}

// A large list, so that a write that is not atomic would be caught half done.
std::string ScoreList(int top) {
  std::string text;
  for (int rank = 1; rank <= 10; ++rank) {
    text += std::to_string(rank) + "=" + std::to_string(top - rank) + "\r\n";
  }
  for (int i = 0; i < 4000; ++i) text += "# padding line " + std::to_string(i) + "\r\n";
  return text;
}

// Hundreds of writers killed at random moments of their replacements: the list is always the
// old one or the new one, whole, the new one lands in some runs and not in others, and the next
// replacement clears away every temporary file the killed writers left.
//
// Each writer first puts in place the list that is not on disk, then the one that was, and so on,
// so that one finished replacement already changes what a reader sees. The kill falls within
// three replacements' time, measured here first: on a slow disk or a busy machine the moments
// stretch with the replacements, and both outcomes stay likely.
TEST_F(PosixScoreStore, AKilledWriterLeavesTheOldOrTheNewListWhole) {
  const std::string lists[2] = {ScoreList(1000), ScoreList(2000)};
  int onDisk = 0;
  ASSERT_EQ(store_.ReplaceFile(path_, lists[onDisk]), TFileStatus::ok);

  constexpr int kTimed = 10;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimed; ++i) {
    ASSERT_EQ(store_.ReplaceFile(path_, lists[onDisk]), TFileStatus::ok);
  }
  const auto replacement = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start) /
                           kTimed;
  const int longest = static_cast<int>(
      std::clamp<long long>(3 * replacement.count(), 2000, 200000));  // microseconds

  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delay(0, longest);
  int kept = 0, replaced = 0;
  constexpr int kAttempts = 300;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(ready[0]);
      TPosixScoreStore store;
      (void)::write(ready[1], "r", 1);
      for (int i = 0;; ++i) store.ReplaceFile(path_, lists[(onDisk + 1 + i) % 2]);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));

    const TFileContents now = store_.ReadWholeFile(path_);
    ASSERT_EQ(now.status, TFileStatus::ok) << "attempt " << attempt;
    ASSERT_TRUE(now.bytes == lists[0] || now.bytes == lists[1])
        << "attempt " << attempt << ": " << now.bytes.size() << " bytes";
    if (now.bytes == lists[onDisk]) {
      ++kept;
    } else {
      ++replaced;
      onDisk = 1 - onDisk;
    }
  }
  RecordProperty("NewListSeen", replaced);
  RecordProperty("ReplacementMicroseconds", static_cast<int>(replacement.count()));
  EXPECT_GT(replaced, 0) << "no writer ever got its new list in place";
  EXPECT_GT(kept, 0) << "every writer got its new list in place";

  ASSERT_EQ(store_.ReplaceFile(path_, lists[1]), TFileStatus::ok);
  EXPECT_EQ(Entries(), std::set<std::string>{"score.txt"});
}

// A player's own copies of the list beside it, named as people name copies, are theirs: kept
// byte for byte through replacements and through writers killed part-way, while what the killed
// writers left of their own is still cleared away.
TEST_F(PosixScoreStore, APlayersOwnCopiesBesideTheListSurviveReplacementsAndKilledWriters) {
  const std::map<std::string, std::string> players = {
      {".score.txt.backup", std::string("1=900\r\n2=800\r\n\0kept", 20)},
      {".score.txt.before", "1=700\r\n"},
      {".score.txt.202612", "1=600\r\n"}};
  for (const auto& [name, bytes] : players) WriteFileAt(folder_ + "/" + name, bytes);
  WriteFile("1=10\r\n");
  ASSERT_EQ(RecordFinalScore(store_, folder_, 20), std::nullopt);

  // Writers killed at moments spread over a replacement's time; one left-over of the store's own
  // naming is planted as well, so that there is always one to clear.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delay(0, 3000);
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      TPosixScoreStore store;
      for (int i = 0;; ++i) store.ReplaceFile(path_, ScoreList(1000 + i % 2));
    }
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  }
  WriteFileAt(folder_ + "/.score.txt.vantrel-tmp-Kill3d", "1=99\r\n");

  ASSERT_EQ(store_.ReplaceFile(path_, "1=30\r\n"), TFileStatus::ok);
  std::set<std::string> expected = {"score.txt"};
  for (const auto& [name, bytes] : players) {
    expected.insert(name);
    EXPECT_EQ(store_.ReadWholeFile(folder_ + "/" + name).bytes, bytes) << name;
  }
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Contents(), "1=30\r\n");
}

}  // namespace
}  // namespace vantrel
