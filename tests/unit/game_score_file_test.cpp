// The high-score file's line and entry rules, entering the final score, the texts of game over
// and of the score board, and how read and write failures are met.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/score_file.h"
#include "game_test_support.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

using Lines = std::vector<std::string>;

// Files in memory; a read or a replacement can be made to fail.
class TMemoryStore final : public IScoreStore {
 public:
  // A forced failure wins even when the path is known, then an unknown path is missing, and only a
  // known one gives ok with its contents. The two bad outcomes must stay apart: RecordFinalScore
  // starts a new list when the file is missing but must not write when the read failed.
  TFileContents ReadWholeFile(const std::string& path) override {
    ++readCount;
    if (failReads) return {TFileStatus::failed, {}};
    const auto it = files.find(path);
    if (it == files.end()) return {TFileStatus::missing, {}};
    return {TFileStatus::ok, it->second};
  }
  // The attempt is counted before the forced failure is looked at, so replaceCount tells whether a
  // caller tried to write at all. On failure the map is left alone, so the old contents stay.
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override {
    ++replaceCount;
    if (failReplace) return TFileStatus::failed;
    files[path] = std::string(contents);
    return TFileStatus::ok;
  }

  std::map<std::string, std::string> files;
  bool failReads = false;
  bool failReplace = false;
  int readCount = 0;
  int replaceCount = 0;
};

TEST(ScoreFileLines, LineEndsAndTheEndOfText) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // CR LF, LF and CR each end one line, and CR LF is taken as a pair. So "a\r\r\nb" holds a lone
  // CR and then a pair, with an empty line between them. A line end at the close of the text opens
  // no further line, while text after the last line end still counts as one.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"\r\n\n", {"", ""}},
      {" 1=x\nno line end", {" 1=x", "no line end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  // Joining ends each line, the last included, so the result splits back into the same lines.
  EXPECT_EQ(JoinLinesCrLf({"a", "", "1=b"}), "a\r\n\r\n1=b\r\n");
  EXPECT_EQ(JoinLinesCrLf({}), "");
}

TEST(ScoreFileEntries, NamesMatchWholeAndTheFirstWins) {
  // The name is what stands before the first equals sign and must equal the rank exactly, so "1
  // =spaced" and " 1=lead" miss by a space. The rest is the value, equals signs included.
  // values[0] is rank 1, and a rank without a line reads as empty.
  Lines lines = {"no equals", "10=ten", "1 =spaced", " 1=lead", "1=a=b", "1=later", "x=1"};
  const TRankValues values = RankValues(JoinLinesCrLf(lines));
  EXPECT_EQ(values[0], "a=b");
  EXPECT_EQ(values[9], "ten");
  EXPECT_EQ(values[1], "");
  // A new best score goes into the first line named 1; the later one and the look-alikes stay.
  EnterScore(lines, 1000);
  EXPECT_EQ(lines[4], "1=1000");
  EXPECT_EQ(lines[5], "1=later");
  EXPECT_EQ(lines[2], "1 =spaced");
  EXPECT_EQ(lines[3], " 1=lead");
}

TEST(ScoreFileEntries, WholeNumbers) {
  struct Case {
    std::string text;
    std::optional<long long> value;
  };
  // Spaces around the number and a leading sign are allowed; a sign alone, an inner space or
  // another character gives no value. The twenty-digit numbers are held at plus or minus 10^12
  // rather than refused, so they still rank as numbers.
  const Case cases[] = {
      {"120", 120},
      {"-15", -15},
      {"+7", 7},
      {" 42 ", 42},
      {"0", 0},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"abc", std::nullopt},
      {"3.5", std::nullopt},
      {"99999999999999999999", 1000000000000LL},
      {"-99999999999999999999", -1000000000000LL},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumber(c.text), c.value) << c.text;
}

TEST(HighScoreText, EmptyFileShowsTheLabelsOnly) {
  // Ranks 1 to 9 have a space after the bracket and rank 10 has none. Each value is followed by a
  // space, so an empty one leaves two spaces, or one at rank 10.
  EXPECT_EQ(HighScoreText(TRankValues{}),
            "High scores:\n\r1)  \n\r2)  \n\r3)  \n\r4)  \n\r5)  \n\r6)  \n\r7)  \n\r8)  \n\r"
            "9)  \n\r10) \n\r");
}

TEST(HighScoreText, ShowsTheValuesOfTheRankedEntries) {
  struct Case {
    std::string file;
    std::string first;
    std::string tenth;
  };
  const Case cases[] = {
      {"10=x\n1=y\n", "1) y \n\r", "10)x \n\r"},
      {"1=a=b", "1) a=b \n\r", "10) \n\r"},
      {" 1=b\r\n", "1)  \n\r", "10) \n\r"},
      {"1=first\r1=second\r10=\r", "1) first \n\r", "10) \n\r"},
  };
  for (const Case& c : cases) {
    const std::string text = HighScoreText(RankValues(c.file));
    // "High scores:" and its LF CR take 12 + 2 = 14 characters, so the cut covers the heading and
    // the first entry.
    EXPECT_EQ(text.substr(0, 14 + c.first.size()), "High scores:\n\r" + c.first) << c.file;
    EXPECT_EQ(text.substr(text.size() - c.tenth.size()), c.tenth) << c.file;
  }
}

TEST(GameOver, EndsWhenEitherSideHasNoShipCellLeft) {
  // A count below zero ends the game just as zero does.
  const std::pair<int, int> over[] = {{0, 5}, {5, 0}, {-2, 3}, {0, 0}};
  const std::pair<int, int> running[] = {{1, 1}, {21, 21}};
  for (const auto& [a, b] : over) {
    TGameState state;
    state.players[1].cellsLeft = a;
    state.players[2].cellsLeft = b;
    EXPECT_TRUE(IsGameOver(state)) << a << "," << b;
  }
  for (const auto& [a, b] : running) {
    TGameState state;
    state.players[1].cellsLeft = a;
    state.players[2].cellsLeft = b;
    EXPECT_FALSE(IsGameOver(state));
  }
  EXPECT_EQ(GameOverText(-15), "Game Over\n\rYour score: -15\n\r\n\rPress esc to quit");
  EXPECT_EQ(GameOverText(340), "Game Over\n\rYour score: 340\n\r\n\rPress esc to quit");
}

Lines Ranks(const std::vector<std::string>& values) {
  Lines lines;
  for (std::size_t i = 0; i < values.size(); ++i) {
    lines.push_back(std::to_string(i + 1) + "=" + values[i]);
  }
  return lines;
}

TEST(EnterScore, RanksTheScoreAmongTheTopTen) {
  struct Case {
    const char* what;
    Lines before;
    int score;
    Lines after;
  };
  // The score goes in before the first value that is lower or not a number, and the values from
  // there on move down one rank. With 80, bob, 60 and a score of -100 the search stops at bob, so
  // 60 ends up below -100. Equal values are passed over, and a score that passes all ten leaves
  // the list as it was.
  const Case cases[] = {
      {"full list, middle",
       Ranks({"900", "800", "700", "600", "500", "400", "300", "200", "100", "50"}), 450,
       Ranks({"900", "800", "700", "600", "500", "450", "400", "300", "200", "100"})},
      {"full list, top", Ranks({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}), 10,
       Ranks({"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"})},
      {"full list, too low", Ranks({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}), -5,
       Ranks({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"})},
      {"ties stay above", Ranks({"300", "200", "200", "100"}), 200,
       Ranks({"300", "200", "200", "200", "100"})},
      {"equal to the tenth", Ranks({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}), 0,
       Ranks({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"})},
      {"empty starter list", Ranks({"", "", "", "", "", "", "", "", "", ""}), 120,
       Ranks({"120", "", "", "", "", "", "", "", "", ""})},
      {"no entries at all", {}, 35, {"1=35"}},
      {"partial list grows", Ranks({"500", "100"}), 200, Ranks({"500", "200", "100"})},
      {"non-numbers rank below every score", Ranks({"80", "bob", "60", " ", "x9"}), -100,
       Ranks({"80", "-100", "bob", "60", " ", "x9"})},
      {"negative scores", Ranks({"-10", "-20"}), -15, Ranks({"-10", "-15", "-20"})},
  };
  for (const Case& c : cases) {
    Lines lines = c.before;
    EnterScore(lines, c.score);
    EXPECT_EQ(lines, c.after) << c.what;
  }
}

TEST(EnterScore, OtherLinesAndNamesStayInPlace) {
  // Ranks are found by name, not by position. Entering 80 gives 90, 80, 70 and 50 for ranks 1 to
  // 4, and rank 10 takes over the empty value of rank 9, hence "10=". Ranks 5 to 9 are empty and
  // have no line, so none is added for them.
  Lines lines = {"# high scores", "2=70", "title=Vantrel", "1=90", "1=stale", "3=50", "", "10=1"};
  EnterScore(lines, 80);
  // The old tenth entry drops out; rank 4 had no line and gets one at the end.
  EXPECT_EQ(lines, (Lines{"# high scores", "2=80", "title=Vantrel", "1=90", "1=stale", "3=70", "",
                          "10=", "4=50"}));
}

TEST(RecordFinalScore, AMissingFileIsAnEmptyListAndGetsCreated) {
  TMemoryStore store;
  EXPECT_EQ(RecordFinalScore(store, "/opt/vantrel", 260), std::nullopt);
  EXPECT_EQ(store.files.at("/opt/vantrel/score.txt"), "1=260\r\n");

  TMemoryStore empty;
  const THighScoreText view = LoadHighScoreText(empty, "/opt/vantrel/");
  EXPECT_EQ(view.error, std::nullopt);
  EXPECT_EQ(view.text, HighScoreText(TRankValues{}));
}

TEST(RecordFinalScore, RewritesEveryLineEndAsCrLf) {
  // The third text has an empty line, since LF CR is two line ends. It becomes 1=50, the empty
  // line, 2=45 and, as rank 3 had no line, 3=40 at the end.
  for (const std::string file : {"1=50\n2=40\nnote", "1=50\r2=40\rnote", "1=50\n\r2=40"}) {
    TMemoryStore store;
    store.files["dir/score.txt"] = file;
    const Lines before = SplitLines(file);
    EXPECT_EQ(RecordFinalScore(store, "dir", 45), std::nullopt);
    const std::string& written = store.files.at("dir/score.txt");
    Lines expected = before;
    EnterScore(expected, 45);
    EXPECT_EQ(written, JoinLinesCrLf(expected)) << file;
    EXPECT_EQ(SplitLines(written), expected);
    EXPECT_EQ(RankValues(written)[1], "45");
  }
}

TEST(RecordFinalScore, AnUnreadableFileIsNeitherWrittenNorShown) {
  TMemoryStore store;
  store.files["score.txt"] = "1=10\r\n";
  store.failReads = true;
  EXPECT_EQ(RecordFinalScore(store, "", 500), "Cannot open file score.txt");
  // A write after a failed read would replace a list that may still be whole with one holding only
  // the new score.
  EXPECT_EQ(store.replaceCount, 0);
  EXPECT_EQ(LoadHighScoreText(store, "").error, "Cannot open file score.txt");
}

TEST(RecordFinalScore, AFailedReplacementLeavesTheOldList) {
  TMemoryStore store;
  store.files["d/score.txt"] = "1=10\n";
  store.failReplace = true;
  EXPECT_EQ(RecordFinalScore(store, "d", 500), "Cannot create file score.txt");
  EXPECT_EQ(store.files.at("d/score.txt"), "1=10\n");
  EXPECT_EQ(store.replaceCount, 1);
}

}  // namespace
}  // namespace vantrel
