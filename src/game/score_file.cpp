// Game over and the high-score file.
#include "game/score_file.h"

#include <array>
#include <cctype>

namespace vantrel {
namespace {

constexpr long long kNumberLimit = 1000000000000LL;

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string RankName(int rank) {
  return std::to_string(rank);
}

// An entry ranks below the score unless it is a whole number at least as high.
bool BeatenBy(const std::string& value, int score) {
  const std::optional<long long> number = WholeNumber(value);
  return !number || *number < score;
}

}  // namespace

std::string GameOverText(int score) {
  return "Game Over\n\rYour score: " + std::to_string(score) + "\n\r" + "\n\r" +
         "Press esc to quit";
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

int IndexOfName(const std::vector<std::string>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t eq = lines[i].find('=');
    if (eq != std::string::npos &&
        SameNameIgnoringCase(std::string_view(lines[i]).substr(0, eq), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ValueOf(const std::vector<std::string>& lines, std::string_view name) {
  const int index = IndexOfName(lines, name);
  if (index < 0) return {};
  const std::string& line = lines[static_cast<std::size_t>(index)];
  return line.substr(line.find('=') + 1);
}

std::optional<long long> WholeNumber(std::string_view value) {
  std::string_view s = TrimBlanks(value);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (magnitude < kNumberLimit) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > kNumberLimit) magnitude = kNumberLimit;
  return negative ? -magnitude : magnitude;
}

void EnterScore(std::vector<std::string>& lines, int score) {
  std::array<int, kHighScoreRanks> lineOf = {};
  std::array<std::string, kHighScoreRanks> values;
  for (int r = 0; r < kHighScoreRanks; ++r) {
    lineOf[r] = IndexOfName(lines, RankName(r + 1));
    values[r] = ValueOf(lines, RankName(r + 1));
  }

  int rank = 0;
  while (rank < kHighScoreRanks && !BeatenBy(values[rank], score)) ++rank;
  if (rank == kHighScoreRanks) return;
  for (int r = kHighScoreRanks - 1; r > rank; --r) values[r] = values[r - 1];
  values[rank] = std::to_string(score);

  for (int r = 0; r < kHighScoreRanks; ++r) {
    if (lineOf[r] >= 0) {
      std::string& line = lines[static_cast<std::size_t>(lineOf[r])];
      line = line.substr(0, line.find('=') + 1) + values[r];
    } else if (!values[r].empty()) {
      lines.push_back(RankName(r + 1) + "=" + values[r]);
    }
  }
}

std::string HighScoreText(const std::vector<std::string>& lines) {
  std::string text = "High scores:\n\r";
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
    text += rank == kHighScoreRanks ? RankName(rank) + ")" : RankName(rank) + ") ";
    text += ValueOf(lines, RankName(rank));
    text += " \n\r";
  }
  return text;
}

std::string ScoreFilePath(const std::string& folder) {
  if (folder.empty()) return kScoreFileName;
  if (folder.back() == '/') return folder + kScoreFileName;
  return folder + "/" + kScoreFileName;
}

TScoreList ReadScoreList(IScoreStore& store, const std::string& folder) {
  const TFileContents file = store.ReadWholeFile(ScoreFilePath(folder));
  switch (file.status) {
    case TReadStatus::ok:
      return {SplitLines(file.bytes), {}};
    case TReadStatus::missing:
      return {};
    case TReadStatus::failed:
      break;
  }
  return {{}, kCannotOpenScoreFile};
}

THighScoreText LoadHighScoreText(IScoreStore& store, const std::string& folder) {
  const TScoreList list = ReadScoreList(store, folder);
  if (!list.error.empty()) return {{}, list.error};
  return {HighScoreText(list.lines), {}};
}

std::string RecordFinalScore(IScoreStore& store, const std::string& folder, int score) {
  TScoreList list = ReadScoreList(store, folder);
  if (!list.error.empty()) return list.error;
  EnterScore(list.lines, score);
  if (!store.ReplaceFile(ScoreFilePath(folder), JoinLinesCrLf(list.lines))) {
    return kCannotCreateScoreFile;
  }
  return {};
}

}  // namespace vantrel
