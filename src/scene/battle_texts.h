// What txtInfo says during the battle: who missed, where the computer hit, who opens the battle.
#pragma once

namespace vantrel {

inline constexpr const char* kBattleBeginsText = "Let the Game begin!!!";
inline constexpr const char* kPlayerMissesText = "Player 1 misses";
inline constexpr const char* kComputerMissesText = "Player 2 misses";
// Followed by the position text of the computer's marker.
inline constexpr const char* kDirectHitPrefix = "Direct Hit at ";

}  // namespace vantrel
