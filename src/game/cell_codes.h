// Cell codes: every cell of a sea holds a colour that is both its state and how it is drawn.
#pragma once

#include <cstdint>

namespace vantrel {

// 0x00BBGGRR; with the top bit set, the low byte names a system colour instead.
using TColor = std::uint32_t;

inline constexpr TColor clSilver = 0x00C0C0C0;      // open water
inline constexpr TColor clYellow = 0x0000FFFF;      // small ship
inline constexpr TColor clGreen = 0x00008000;       // medium ship
inline constexpr TColor clPurple = 0x00800080;      // large ship
inline constexpr TColor clRed = 0x000000FF;         // gigantic ship
inline constexpr TColor clBlue = 0x00FF0000;        // a ship cell that has been hit
inline constexpr TColor cl3DDkShadow = 0x80000015;  // open water shot at: a miss
inline constexpr TColor clBlack = 0x00000000;       // outside the filled area

inline constexpr bool IsShotCell(TColor c) {
  return c == clBlue || c == cl3DDkShadow;
}

// Points a hit on a cell of this code scores; 0 for anything that is not a ship.
inline constexpr int ShipPoints(TColor c) {
  switch (c) {
    case clYellow:
      return 20;
    case clGreen:
      return 40;
    case clPurple:
      return 60;
    case clRed:
      return 80;
    default:
      return 0;
  }
}

inline constexpr int kMissPenalty = 5;

}  // namespace vantrel
