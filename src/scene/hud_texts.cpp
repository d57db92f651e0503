// Status texts of the frame driver and their number formats.
#include "scene/hud_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vantrel {

// Formats numbers and positions and assembles the on-screen texts in a string the caller owns. The
// Build functions clear that string first, while the Append helpers only add to its end, so they
// can be chained in reading order. Integers and rounded values end in to_chars; coordinates take a
// separate path through snprintf, with the exponent rewritten by hand.
void AppendInteger(std::string& out, long long value) {
  // A 64-bit value needs at most 20 characters with its sign, so the conversion cannot run out of
  // room.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void AppendRounded(std::string& out, double value) {
  // NaN would pass through round and clamp unchanged, and casting it to an integer is undefined.
  if (!std::isfinite(value)) value = 0.0;
  double r = std::round(value);  // halves away from zero
  if (r == 0.0) r = 0.0;         // no "-0"
  // The bounds lie just inside the range of a 64-bit integer, about 9.22e18, so the cast is
  // defined for huge values too.
  AppendInteger(out, static_cast<long long>(std::clamp(r, -9.0e18, 9.0e18)));
}

void AppendCoordinate(std::string& out, float value) {
  double v = static_cast<double>(value);
  if (v == 0.0) v = 0.0;  // no "-0"
  char buf[40];
  // %.15G switches to scientific exactly outside [1e-4, 1e15), as the general format does.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  char* e = std::strchr(buf, 'E');
  // Fixed notation has no exponent, and neither has INF or NAN, so these go out as printed.
  if (e == nullptr) {
    out.append(buf);
    return;
  }
  // The exponent without '+' and without leading zeros: 1E-5, 2.5E20.
  out.append(buf, e + 1);
  // For 1e-5f the buffer holds 9.99999974737875E-06: the part up to E is already out, then the
  // minus, then 6 once the zero is skipped.
  const char* p = e + 1;
  if (*p == '-') out.push_back(*p);
  if (*p == '+' || *p == '-') ++p;
  while (*p == '0' && p[1] != '\0') ++p;
  out.append(p);
}

void AppendPositionText(std::string& out, const glm::vec3& position) {
  out.push_back('(');
  AppendCoordinate(out, position.x);
  out.append("; ");
  AppendCoordinate(out, position.y);
  out.append("; ");
  AppendCoordinate(out, position.z);
  out.push_back(')');
}

void BuildPlacementText(std::string& out, const TPlayerState& player, double framesPerSecond) {
  out.clear();
  out.append("You have:\n\rSmall Ships to add: ");
  AppendInteger(out, player.smallToAdd);
  out.append(kLineBreak).append("Medium Ships to add: ");
  AppendInteger(out, player.mediumToAdd);
  out.append(kLineBreak).append("Large Ships to add: ");
  AppendInteger(out, player.largeToAdd);
  out.append(kLineBreak).append("Gigantic Ships to add: ");
  AppendInteger(out, player.giganticToAdd);
  out.append(kLineBreak).append("Current FPS: ");
  AppendRounded(out, framesPerSecond);
  out.append(kLineBreak).append("LMB: place ship ").append(kLineBreak).append("RMB: rotate ship ");
}

void BuildYourTurnText(std::string& out, const TGameState& game, const glm::vec3& hover) {
  out.clear();
  out.append("Your Turn\n\rScore: ");
  AppendInteger(out, game.players[1].score);
  out.append(kLineBreak);
  AppendRounded(out, game.turnTimer);
  out.append(kLineBreak).append("Enemy Score: ");
  AppendInteger(out, game.players[2].score);
  out.append(kLineBreak);
  AppendPositionText(out, hover);
}

void BuildEnemyTurnText(std::string& out, const TGameState& game, const glm::vec3& hover) {
  out.clear();
  out.append("Enemy Turn\n\rEnemy Score: ");
  AppendInteger(out, game.players[2].score);
  out.append(kLineBreak).append("Turn in: ");
  AppendRounded(out, game.turnTimer);
  out.append(" seconds\n\r").append("Wiating...\n\r");
  AppendPositionText(out, hover);
}

}  // namespace vantrel
