// The browser's key names as the viewer's key codes, as the desktop maps the same keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/key_codes.h"
#include "web/dom_keys.h"

namespace vantrel {
namespace {

TEST(DomKeys, MapsTheKeysTheFormUses) {
  const struct {
    std::string key;
    int code;
  } cases[] = {
      {"Tab", vkTab},
      {"Enter", vkReturn},
      {"Escape", vkEscape},
      {"Esc", vkEscape},
      {" ", vkSpace},
      {"ArrowLeft", vkLeft},
      {"ArrowUp", vkUp},
      {"ArrowRight", vkRight},
      {"ArrowDown", vkDown},
      {"r", vkR},
      {"R", vkR},
      {"a", 'A'},
      {"z", 'Z'},
      {"0", '0'},
      {"9", '9'},
      {"F11", vkNone},
      {"Shift", vkNone},
      {"", vkNone},
      {"é", vkNone},
      {"{", vkNone},
      {"Enterprise", vkNone},
      {"@", vkNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyOfDomKey(c.key), c.code) << "key \"" << c.key << '"';
}

}  // namespace
}  // namespace vantrel
