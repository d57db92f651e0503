// The status texts and the number formats they use. Texts are built into a caller's string,
// reusing its storage, so that rewriting them every frame allocates nothing once warm.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "game/game_state.h"

namespace vantrel {

// Lines are separated by LF CR; the text renderer ignores LF and breaks at CR.
inline constexpr const char* kLineBreak = "\n\r";

// A whole number from a value, halves away from zero; never "-0".
void AppendRounded(std::string& out, double value);
void AppendInteger(std::string& out, long long value);
// A single-precision value widened exactly, in general format with at most 15 significant digits
// (fixed notation from 0.0001 up to 1e15, scientific otherwise), decimal point.
void AppendCoordinate(std::string& out, float value);
// "(x; y; z)".
void AppendPositionText(std::string& out, const glm::vec3& position);

// The placement text (counters of side 1, frames per second).
void BuildPlacementText(std::string& out, const TPlayerState& player, double framesPerSecond);
// "Your Turn" and "Enemy Turn" texts; hover is the hover outline's position.
void BuildYourTurnText(std::string& out, const TGameState& game, const glm::vec3& hover);
void BuildEnemyTurnText(std::string& out, const TGameState& game, const glm::vec3& hover);

}  // namespace vantrel
