// The wording of the high-score file on screen: the game-over text, the score board, and the
// messages shown when the file cannot be read or written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/score_file.h"

namespace vantrel {

inline constexpr const char* kCannotOpenScoreFile = "Cannot open file score.txt";
inline constexpr const char* kCannotCreateScoreFile = "Cannot create file score.txt";
// The most characters of one entry's value that the score board shows, so that a long or hostile
// line in the file cannot make the board slow to lay out or spill over the screen.
inline constexpr std::size_t kShownValueChars = 20;

// "Game Over", the score, an empty line and how to quit, lines separated by LF CR.
std::string GameOverText(int score);

// An entry's value as the board shows it: at most kShownValueChars characters (a longer value
// is cut and ends in "..."), each byte that the board's font cannot draw shown as "?".
std::string ShownValue(std::string_view value);

// "High scores:" and the ten ranks with their values, as the menu's score board shows them.
std::string HighScoreText(const TRankValues& values);

// The message to report for a fault of the file; none for none.
std::optional<std::string> ScoreFileMessage(TScoreFileFault fault);

// The text for the "Scores" button, or the message to report (then the caption stays).
struct THighScoreText {
  std::string text;
  std::optional<std::string> error;
};
THighScoreText LoadHighScoreText(IScoreStore& store, const std::string& folder);

// Once, at the end of the game: enters the final score into the file. Returns the message to
// report, if any; on a failure the file stays as it was.
std::optional<std::string> RecordFinalScore(IScoreStore& store, const std::string& folder,
                                            int score);

}  // namespace vantrel
