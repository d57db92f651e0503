// The high-score file's texts and messages.
#include "scene/score_texts.h"

#include "scene/hud_texts.h"

namespace vantrel {
namespace {

// Words the score results for display. A loaded board passes from ReadScoreBoard to HighScoreText,
// which sends each value through ShownValue so that length and characters are limited before
// layout. Loading and recording both turn their fault into a message through ScoreFileMessage,
// where an empty optional means there is nothing to report.
constexpr const char* kCut = "...";

// The characters the texts' bitmap fonts have glyphs for.
bool Drawable(char c) {
  // Bytes from 0x80 up fail whether char is signed or not, so a two-byte UTF-8 letter shows as two
  // question marks.
  return c >= ' ' && c <= '}';
}

}  // namespace

std::string GameOverText(int score) {
  return std::string("Game Over") + kLineBreak + "Your score: " + std::to_string(score) +
         kLineBreak + kLineBreak + "Press esc to quit";
}

std::string ShownValue(std::string_view value) {
  const bool cut = value.size() > kShownValueChars;
  // Leaves 17 characters plus the three dots, 20 in all; a value of exactly 20 is shown whole.
  if (cut) value = value.substr(0, kShownValueChars - std::char_traits<char>::length(kCut));
  std::string shown;
  shown.reserve(kShownValueChars);
  for (const char c : value) shown += Drawable(c) ? c : '?';
  if (cut) shown += kCut;
  return shown;
}

std::string HighScoreText(const TRankValues& values) {
  std::string text = std::string("High scores:") + kLineBreak;
  for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
    // The tenth rank's label is one character longer, so it takes no space after the bracket.
    text += std::to_string(rank) + (rank == kHighScoreRanks ? ")" : ") ");
    // Ranks count from 1 and the array from 0, so rank 10 reads index 9.
    text += ShownValue(values[static_cast<std::size_t>(rank - 1)]);
    text += " ";
    text += kLineBreak;
  }
  return text;
}

std::optional<std::string> ScoreFileMessage(TScoreFileFault fault) {
  switch (fault) {
    case TScoreFileFault::none:
      return std::nullopt;
    case TScoreFileFault::cannotRead:
      return kCannotOpenScoreFile;
    case TScoreFileFault::cannotWrite:
      return kCannotCreateScoreFile;
  }
  return std::nullopt;
}

THighScoreText LoadHighScoreText(IScoreStore& store, const std::string& folder) {
  const TScoreBoard board = ReadScoreBoard(store, folder);
  // On a fault the text stays empty, so callers need to look at error first.
  if (board.fault != TScoreFileFault::none) return {{}, ScoreFileMessage(board.fault)};
  return {HighScoreText(board.values), std::nullopt};
}

std::optional<std::string> RecordFinalScore(IScoreStore& store, const std::string& folder,
                                            int score) {
  return ScoreFileMessage(StoreFinalScore(store, folder, score));
}

}  // namespace vantrel
