// The key codes the viewer hands to its key handlers: virtual key codes, as the form's handlers
// have always compared Escape with 27. Letters are their capitals; a key with no code here is 0.
#pragma once

namespace vantrel {

enum TVirtualKey : int {
  vkNone = 0,
  vkTab = 9,
  vkReturn = 13,
  vkEscape = 27,
  vkSpace = 32,
  vkLeft = 37,
  vkUp = 38,
  vkRight = 39,
  vkDown = 40,
  vkR = 'R',
};

}  // namespace vantrel
