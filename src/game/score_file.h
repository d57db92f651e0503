// The end of the game and the high-score file: its line and entry rules, the ten ranks, and
// entering the final score.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/score_store.h"

namespace vantrel {

inline constexpr const char* kScoreFileName = "score.txt";
inline constexpr int kHighScoreRanks = 10;
// A larger file is not read (it cannot be a list of ten scores that the game wrote), so that a
// damaged or hostile file cannot exhaust memory.
inline constexpr std::size_t kScoreFileMaxBytes = std::size_t{64} << 20;

// The file's lines: a line ends at CR, LF or CR LF, and the end of the text ends the last line
// (so a final line end adds no empty line, while LF CR is two line ends).
std::vector<std::string> SplitLines(std::string_view text);

// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// The values of the entries "1" to "10" (empty where there is none), in one pass over the text.
// An entry is the first line whose name (the text before its first "=") is the rank's number;
// its value is everything after that "=".
using TRankValues = std::array<std::string, kHighScoreRanks>;
TRankValues RankValues(std::string_view text);

// The value read as a whole number: optional blanks, an optional sign, digits, optional blanks.
// Magnitudes beyond any score are held at 10^12 so that they still compare correctly.
std::optional<long long> WholeNumber(std::string_view value);

// Enters a score into the entries "1" to "10", highest first: above the first entry it beats
// (an entry that is no whole number counts as below every score) and below equal ones; the
// entries below move down one rank and the tenth drops out. Entry lines keep their place and
// name; ranks without a line get one appended when they receive a value. Other lines stay.
void EnterScore(std::vector<std::string>& lines, int score);

// score.txt in the given folder (the executable's).
std::string ScoreFilePath(const std::string& folder);

// What went wrong with the file: it could not be read (then it is not written either), or the
// new list could not be put in its place (then the old one stays).
enum class TScoreFileFault { none, cannotRead, cannotWrite };

// The file's lines; a missing file is an empty list.
struct TScoreList {
  std::vector<std::string> lines;
  TScoreFileFault fault = TScoreFileFault::none;
};
TScoreList ReadScoreList(IScoreStore& store, const std::string& folder);

// The ranks' values as the score board shows them; a missing file has none.
struct TScoreBoard {
  TRankValues values;
  TScoreFileFault fault = TScoreFileFault::none;
};
TScoreBoard ReadScoreBoard(IScoreStore& store, const std::string& folder);

// The edit that enters `score` into a list (EnterScore): a missing file counts as an empty list,
// one that cannot be read gives nullopt.
TFileEdit ScoreEntry(int score);

// Once, at the end of the game: reads the list, enters the final score (ScoreEntry), replaces the
// file and hands the store the same edit (IScoreStore::Replaced). On a fault the file stays as it
// was.
TScoreFileFault StoreFinalScore(IScoreStore& store, const std::string& folder, int score);

}  // namespace vantrel
