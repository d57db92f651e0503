// The browser's key names (KeyboardEvent.key) as the key codes the viewer hands to its handlers.
#pragma once

#include <string_view>

namespace vantrel {

// The virtual key code (engine/key_codes.h) of a key as the page names it, by the character or
// name the keyboard's layout gives it, as the desktop goes by the layout's key codes: letters as
// their capitals whichever case they arrive in, digits as themselves, "Enter" as Return, " " as
// Space; 0 for keys the form has no use for.
int VirtualKeyOfDomKey(std::string_view key);

}  // namespace vantrel
