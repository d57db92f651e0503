// Game over and the high-score file.
#include "game/score_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vantrel {
namespace {

// Keeps ten ranked scores as name=value lines of a text file. ForEachLine cuts the text into lines
// and RankOfLine decides which of them are entries; other lines are carried through. The score
// board takes its values straight from the text, while storing a score splits the text, edits the
// lines and joins them again with CR LF. A missing file counts as an empty list, but any other
// read failure ends the update before anything is written.
constexpr long long kNumberLimit = 1000000000000LL;

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the unsigned bytes.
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

// The name of a name=value line, or nothing for a line without "=".
std::optional<std::string_view> NameOfLine(std::string_view line) {
  const void* eq = std::memchr(line.data(), '=', line.size());
  if (eq == nullptr) return std::nullopt;
  return line.substr(0, static_cast<std::size_t>(static_cast<const char*>(eq) - line.data()));
}

std::string_view ValueOfLine(std::string_view line) {
  // Needs a line with an equals sign: without one, find gives npos, npos + 1 wraps to 0 and the
  // whole line comes back. Callers make sure of it through RankOfLine.
  return line.substr(line.find('=') + 1);
}

// The rank (1 to 10) that a line is an entry of, or 0.
int RankOfLine(std::string_view line) {
  static const std::size_t longestName = RankName(kHighScoreRanks).size();
  const std::optional<std::string_view> name = NameOfLine(line);
  // The length test spares long names the ten comparisons. Names are not trimmed, so "01" or " 1"
  // is no rank.
  if (!name || name->size() > longestName) return 0;
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
    if (SameNameIgnoringCase(*name, RankName(rank))) return rank;
  }
  return 0;
}

// Calls `take(line)` for each line of the text in order while it returns true. Line ends are
// found with two memchr cursors, one for CR and one for LF, so that long texts are scanned at
// memory speed.
template <typename TTake>
void ForEachLine(std::string_view text, TTake&& take) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  auto next = [end](const char* from, char c) {
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at == nullptr ? end : static_cast<const char*>(at);
  };
  const char* start = begin;
  const char* cr = begin == end ? end : next(begin, '\r');
  const char* lf = begin == end ? end : next(begin, '\n');
  while (start < end) {
    // A cursor is searched again only once it has fallen behind start, so a text without CR is
    // scanned for it just once. In "1=80", CR LF, "2=60" the cursors stand at 4 and 5; start moves
    // to 6 and both then run to the end.
    if (cr < start) cr = next(start, '\r');
    if (lf < start) lf = next(start, '\n');
    const char* lineEnd = std::min(cr, lf);
    if (!take(std::string_view(start, static_cast<std::size_t>(lineEnd - start)))) return;
    // The last line had no line end; stopping here also keeps the next statement from reading past
    // the text.
    if (lineEnd == end) return;
    start = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
  }
}

// For each rank, the index of its first line, or -1; one pass that ends once all are found.
template <typename TLines>
std::array<int, kHighScoreRanks> FirstLineOfEachRank(const TLines& lines) {
  std::array<int, kHighScoreRanks> first;
  first.fill(-1);
  int found = 0;
  for (std::size_t i = 0; i < lines.size() && found < kHighScoreRanks; ++i) {
    const int rank = RankOfLine(lines[i]);
    if (rank > 0 && first[rank - 1] < 0) {
      first[rank - 1] = static_cast<int>(i);
      ++found;
    }
  }
  return first;
}

// An entry ranks below the score unless it is a whole number at least as high.
bool BeatenBy(const std::string& value, int score) {
  const std::optional<long long> number = WholeNumber(value);
  // An empty value is no number, so any score takes a free rank. An equal value is not beaten,
  // which leaves the earlier score above.
  return !number || *number < score;
}

TScoreFileFault FaultOf(const TFileContents& file) {
  return file.status == TFileStatus::ok || file.status == TFileStatus::missing
             ? TScoreFileFault::none
             : TScoreFileFault::cannotRead;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TRankValues RankValues(std::string_view text) {
  TRankValues values;
  std::array<bool, kHighScoreRanks> seen{};
  int found = 0;
  ForEachLine(text, [&](std::string_view line) {
    const int rank = RankOfLine(line);
    if (rank > 0 && !seen[rank - 1]) {
      seen[rank - 1] = true;
      values[rank - 1] = ValueOfLine(line);
      ++found;
    }
    return found < kHighScoreRanks;
  });
  return values;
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
    // Stops growing at the limit, so the product cannot overflow however many digits follow, yet
    // the loop still checks the rest for non-digits. From 14 digits 12345678901234 it stops at
    // 1234567890123, which is then cut to 10^12.
    if (magnitude < kNumberLimit) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > kNumberLimit) magnitude = kNumberLimit;
  return negative ? -magnitude : magnitude;
}

void EnterScore(std::vector<std::string>& lines, int score) {
  const std::array<int, kHighScoreRanks> lineOf = FirstLineOfEachRank(lines);
  TRankValues values;
  for (int r = 0; r < kHighScoreRanks; ++r) {
    if (lineOf[r] >= 0) values[r] = ValueOfLine(lines[static_cast<std::size_t>(lineOf[r])]);
  }

  int rank = 0;
  while (rank < kHighScoreRanks && !BeatenBy(values[rank], score)) ++rank;
  if (rank == kHighScoreRanks) return;
  // Runs from the bottom up so that no value is overwritten before it has moved. With 80, 60 and
  // 40 on top, a score of 70 stops at index 1: 60 and 40 move down one and 70 takes the gap.
  for (int r = kHighScoreRanks - 1; r > rank; --r) values[r] = std::move(values[r - 1]);
  values[rank] = std::to_string(score);

  for (int r = 0; r < kHighScoreRanks; ++r) {
    if (lineOf[r] >= 0) {
      std::string& line = lines[static_cast<std::size_t>(lineOf[r])];
      // Keeps the name and the equals sign and swaps only the value. The indexes in lineOf stay
      // valid because new lines are only appended.
      line = line.substr(0, line.find('=') + 1) + values[r];
    } else if (!values[r].empty()) {
      lines.push_back(RankName(r + 1) + "=" + values[r]);
    }
  }
}

std::string ScoreFilePath(const std::string& folder) {
  if (folder.empty()) return kScoreFileName;
  if (folder.back() == '/') return folder + kScoreFileName;
  return folder + "/" + kScoreFileName;
}

TScoreList ReadScoreList(IScoreStore& store, const std::string& folder) {
  const TFileContents file = store.ReadWholeFile(ScoreFilePath(folder));
  if (file.status != TFileStatus::ok) return {{}, FaultOf(file)};
  return {SplitLines(file.bytes), TScoreFileFault::none};
}

TScoreBoard ReadScoreBoard(IScoreStore& store, const std::string& folder) {
  const TFileContents file = store.ReadWholeFile(ScoreFilePath(folder));
  if (file.status != TFileStatus::ok) return {{}, FaultOf(file)};
  return {RankValues(file.bytes), TScoreFileFault::none};
}

TFileEdit ScoreEntry(int score) {
  // The score is captured by value, so the edit can be run again after this call has returned, on
  // whatever contents it is given.
  return [score](const TFileContents& old) -> std::optional<std::string> {
    if (FaultOf(old) != TScoreFileFault::none) return std::nullopt;
    std::vector<std::string> lines;
    if (old.status == TFileStatus::ok) lines = SplitLines(old.bytes);
    EnterScore(lines, score);
    return JoinLinesCrLf(lines);
  };
}

TScoreFileFault StoreFinalScore(IScoreStore& store, const std::string& folder, int score) {
  const std::string path = ScoreFilePath(folder);
  const TFileEdit edit = ScoreEntry(score);
  // Taken before the read and held until return, so the read, the replacement and the notice to
  // the store all happen under one lock. Reading first would let another update slip in between
  // and be overwritten.
  const std::unique_ptr<IScoreUpdateLock> lock = store.LockForUpdate(path);
  const TFileContents old = store.ReadWholeFile(path);
  const std::optional<std::string> updated = edit(old);
  if (!updated) return FaultOf(old);
  if (store.ReplaceFile(path, *updated) != TFileStatus::ok) return TScoreFileFault::cannotWrite;
  store.Replaced(path, edit);
  return TScoreFileFault::none;
}

}  // namespace vantrel
