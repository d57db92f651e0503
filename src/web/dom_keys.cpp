// The page's key names mapped to virtual key codes.
#include "web/dom_keys.h"

#include <array>
#include <utility>

#include "engine/key_codes.h"

namespace vantrel {

// Looks a key up by exact, case-sensitive name first, then accepts a single ASCII letter or digit:
// "c" gives 'A' + 2, the code of 'C'. Space needs its table entry because the one-character branch
// would give vkNone.
int VirtualKeyOfDomKey(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, int>, 9> kNamed{{
      {"Tab", vkTab},
      {"Enter", vkReturn},
      {"Escape", vkEscape},
      {"Esc", vkEscape},
      {" ", vkSpace},
      {"ArrowLeft", vkLeft},
      {"ArrowUp", vkUp},
      {"ArrowRight", vkRight},
      {"ArrowDown", vkDown},
  }};
  for (const auto& [name, code] : kNamed) {
    if (key == name) return code;
  }
  if (key.size() != 1) return vkNone;
  const char c = key.front();
  if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  return vkNone;
}

}  // namespace vantrel
