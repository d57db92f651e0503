// Fuzz target: any bytes as score.txt, through the score board's text and the final score's
// recording, with the outcomes checked against the rules' plain definitions.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "app/demo_score_store.h"
#include "fuzz_check.h"
#include "game/score_file.h"
#include "scene/score_texts.h"

namespace {

using namespace vantrel;
using fuzz::Check;

// "High scores:" LF CR and ten ranks of at most 3 + kShownValueChars + 3 characters.
constexpr std::size_t kLongestBoard = 14 + kHighScoreRanks * (3 + kShownValueChars + 3);

// The plain definition the rules' one-pass lookup is checked against: the first line whose name
// (the text before its first "=") is `name`, or -1. Rank names are digits, so letter case does
// not arise.
int IndexOfName(const std::vector<std::string>& lines, const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t eq = lines[i].find('=');
    if (eq != std::string::npos && lines[i].compare(0, eq, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::string ValueOf(const std::vector<std::string>& lines, const std::string& name) {
  const int i = IndexOfName(lines, name);
  if (i < 0) return {};
  const std::string& line = lines[static_cast<std::size_t>(i)];
  return line.substr(line.find('=') + 1);
}

// The ranks' values by that lookup, one search per rank.
TRankValues ValuesByName(const std::vector<std::string>& lines) {
  TRankValues values;
  for (int r = 0; r < kHighScoreRanks; ++r) values[r] = ValueOf(lines, std::to_string(r + 1));
  return values;
}

// The index of each rank's first line, by the same lookup.
std::set<int> FirstLinesOfTheRanks(const std::vector<std::string>& lines) {
  std::set<int> first;
  for (int r = 1; r <= kHighScoreRanks; ++r) first.insert(IndexOfName(lines, std::to_string(r)));
  return first;
}

bool Beats(int score, const std::string& value) {
  const std::optional<long long> number = WholeNumber(value);
  return !number || *number < score;
}

}  // namespace

// The first two bytes are the final score (a signed 16-bit number, beyond any real game's range
// at both ends); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::int16_t raw;
  std::memcpy(&raw, data, 2);
  const int score = raw;
  const std::string before(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string folder = "/game";
  TDemoScoreStore store;
  store.ReplaceFile(ScoreFilePath(folder), before);

  const THighScoreText board = LoadHighScoreText(store, folder);
  Check(!board.error.has_value(), "a readable file gives no error");
  Check(board.text.size() <= kLongestBoard, "the board's text is bounded");
  const std::vector<std::string> lines = SplitLines(before);
  const TRankValues values = ValuesByName(lines);
  Check(RankValues(before) == values, "one-pass rank lookup agrees with the lookup by name");
  for (int r = 0; r < kHighScoreRanks; ++r) {
    Check(board.text.find(ShownValue(values[r])) != std::string::npos, "every rank is shown");
  }

  Check(!RecordFinalScore(store, folder, score).has_value(), "recording succeeds");
  const std::string after = store.ReadWholeFile(ScoreFilePath(folder)).bytes;
  const std::vector<std::string> newLines = SplitLines(after);
  Check(JoinLinesCrLf(newLines) == after, "the written file is CR LF lines");
  Check(newLines.size() >= lines.size(), "no line is lost");
  const std::set<int> rankLines = FirstLinesOfTheRanks(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!rankLines.count(static_cast<int>(i))) Check(newLines[i] == lines[i], "other lines stay");
  }

  // The score goes in above the first value it beats; those above stay, those below move down.
  const TRankValues newValues = ValuesByName(newLines);
  int rank = 0;
  while (rank < kHighScoreRanks && !Beats(score, values[rank])) ++rank;
  for (int r = 0; r < kHighScoreRanks; ++r) {
    const std::string expected = r < rank    ? values[r]
                                 : r == rank ? std::to_string(score)
                                             : values[r - 1];
    Check(newValues[r] == expected, "the ranks after recording");
  }
  Check(LoadHighScoreText(store, folder).text.size() <= kLongestBoard, "bounded after recording");
  return 0;
}
