// The mouse buttons and modifier keys that input events carry, from the window system to the
// viewer, the controls and the form's handlers.
#pragma once

#include <cstdint>

namespace vantrel {

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Modifier keys and held mouse buttons.
enum TShiftFlag : std::uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
};
using TShiftState = std::uint32_t;

}  // namespace vantrel
