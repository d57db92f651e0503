// Damaged or hostile contents of score.txt on disk: what the score board shows (never more than
// a bounded text), and what game over writes (the new score ranked in, every other line kept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/posix_score_store.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// "High scores:" LF CR, then ten ranks: a three-character label, at most 20 characters of the
// value, a blank and LF CR.
constexpr std::size_t kLongestBoard = 14 + 10 * (3 + 20 + 3);

struct TContentsCase {
  const char* what;
  std::string file;
  // The board's first rank line and the value shown for the second rank.
  std::string firstRank;
  std::string secondValue;
  // The file after game over with a score of 85.
  std::string after;
};

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::vector<TContentsCase> Cases() {
  const std::string longValue(300 * 1024, 'x');
  const std::string longComment = "#" + std::string(300 * 1024, 'y');
  // 20 MB of text lines with the list at the end.
  const std::string bulk =
      Repeat("# a line of text that fills the file up\r\n", 20 * 1024 * 1024 / 41);
  const std::string binary("1=9\0 0\r\n\xff\xfe=\x01\x02\r\n2=50\r\n\x7f\x80", 23);
  return {
      {"empty", "", "1)  ", "", "1=85\r\n"},
      {"only CR line ends", "1=90\r2=80\r3=70\r", "1) 90 ", "80",
       "1=90\r\n2=85\r\n3=80\r\n4=70\r\n"},
      {"LF CR pairs", "1=90\n\r2=80\n\r", "1) 90 ", "80", "1=90\r\n\r\n2=85\r\n\r\n3=80\r\n"},
      {"duplicated names", "1=90\r\n1=999\r\n2=80\r\n2=1\r\n", "1) 90 ", "80",
       "1=90\r\n1=999\r\n2=85\r\n2=1\r\n3=80\r\n"},
      {"binary and NUL bytes", binary, "1) 9? 0 ", "50",
       std::string("1=85\r\n\xff\xfe=\x01\x02\r\n2=9\0 0\r\n\x7f\x80\r\n3=50\r\n", 31)},
      {"a 300 kB value", "1=" + longValue + "\r\n2=80\r\n", "1) xxxxxxxxxxxxxxxxx... ", "80",
       "1=85\r\n2=" + longValue + "\r\n3=80\r\n"},
      {"a 300 kB line without a name", longComment + "\n1=90", "1) 90 ", "",
       longComment + "\r\n1=90\r\n2=85\r\n"},
      {"20 MB of text", bulk + "1=70\r\n", "1) 70 ", "", bulk + "1=85\r\n2=70\r\n"},
  };
}

class BadScoreFile : public ::testing::Test {
 protected:
  BadScoreFile() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-bad-scores-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~BadScoreFile() override { fs::remove_all(folder_); }

  std::string folder_;
  TPosixScoreStore store_;
};

TEST_F(BadScoreFile, TheBoardShowsABoundedTextAndGameOverKeepsEveryLine) {
  const std::string path = folder_ + "/score.txt";
  for (const TContentsCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;

    const THighScoreText board = LoadHighScoreText(store_, folder_);
    EXPECT_EQ(board.error, std::nullopt);
    EXPECT_LE(board.text.size(), kLongestBoard);
    EXPECT_EQ(board.text.substr(0, 14 + c.firstRank.size()), "High scores:\n\r" + c.firstRank);
    EXPECT_NE(board.text.find("\n\r2) " + c.secondValue + " \n\r"), std::string::npos);

    EXPECT_EQ(RecordFinalScore(store_, folder_, 85), std::nullopt);
    const TFileContents after = store_.ReadWholeFile(path);
    ASSERT_EQ(after.status, TFileStatus::ok);
    EXPECT_EQ(after.bytes.size(), c.after.size());
    EXPECT_TRUE(after.bytes == c.after);  // not printed: some are megabytes long
  }
}

TEST_F(BadScoreFile, AMissingFileShowsTheLabelsAndGameOverCreatesIt) {
  const THighScoreText board = LoadHighScoreText(store_, folder_);
  EXPECT_EQ(board.error, std::nullopt);
  EXPECT_EQ(board.text,
            "High scores:\n\r1)  \n\r2)  \n\r3)  \n\r4)  \n\r5)  \n\r6)  \n\r7)  \n\r8)  \n\r"
            "9)  \n\r10) \n\r");
  EXPECT_EQ(RecordFinalScore(store_, folder_, -15), std::nullopt);
  EXPECT_EQ(store_.ReadWholeFile(folder_ + "/score.txt").bytes, "1=-15\r\n");
}

TEST(ScoreBoardValues, LongOrUndrawableValuesAreCutAndMarked) {
  struct Case {
    std::string value;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"1250", "1250"},
      {"12345678901234567890", "12345678901234567890"},  // exactly the limit
      {"123456789012345678901", "12345678901234567..."},
      {std::string(300000, 'z'), "zzzzzzzzzzzzzzzzz..."},
      {std::string("a\0b\tc~\x7f\xc3\xa9", 9), "a?b?c????"},
      {" {|}", " {|}"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown) << c.value.size();
}

}  // namespace
}  // namespace vantrel
