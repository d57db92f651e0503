// The end of the game and the high-score file: its line and entry rules, entering the final
// score, and the texts of the game-over display and the high-score view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/score_store.h"

namespace vantrel {

inline constexpr const char* kScoreFileName = "score.txt";
inline constexpr const char* kCannotOpenScoreFile = "Cannot open file score.txt";
inline constexpr const char* kCannotCreateScoreFile = "Cannot create file score.txt";
inline constexpr int kHighScoreRanks = 10;

// "Game Over", the score, an empty line and how to quit, lines separated by LF CR.
std::string GameOverText(int score);

// The file's lines: a line ends at CR, LF or CR LF, and the end of the text ends the last line
// (so a final line end adds no empty line, while LF CR is two line ends).
std::vector<std::string> SplitLines(std::string_view text);

// Every line followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// The first line of the form name=value whose name (the text before the first "=") equals
// `name`, ignoring ASCII letter case; -1 if there is none.
int IndexOfName(const std::vector<std::string>& lines, std::string_view name);

// The value (everything after the first "=") of that line; empty if there is none.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view name);

// The value read as a whole number: optional blanks, an optional sign, digits, optional blanks.
// Magnitudes beyond any score are held at 10^12 so that they still compare correctly.
std::optional<long long> WholeNumber(std::string_view value);

// Enters a score into the entries "1" to "10", highest first: above the first entry it beats
// (an entry that is no whole number counts as below every score) and below equal ones; the
// entries below move down one rank and the tenth drops out. Entry lines keep their place and
// name; ranks without a line get one appended when they receive a value. Other lines stay.
void EnterScore(std::vector<std::string>& lines, int score);

// "High scores:" and the ten ranks with their values, as the menu's score board shows them.
std::string HighScoreText(const std::vector<std::string>& lines);

// score.txt in the given folder (the executable's).
std::string ScoreFilePath(const std::string& folder);

// The file's lines; a missing file is an empty list. On a file that cannot be read, `error`
// holds kCannotOpenScoreFile.
struct TScoreList {
  std::vector<std::string> lines;
  std::string error;
};
TScoreList ReadScoreList(IScoreStore& store, const std::string& folder);

// The text for the "Scores" button, or the error message to report (then keep the caption).
struct THighScoreText {
  std::string text;
  std::string error;
};
THighScoreText LoadHighScoreText(IScoreStore& store, const std::string& folder);

// Once, at the end of the game: reads the list, enters the final score and replaces the file.
// Returns the message to report, or an empty string; on a failure the file stays as it was.
std::string RecordFinalScore(IScoreStore& store, const std::string& folder, int score);

}  // namespace vantrel
