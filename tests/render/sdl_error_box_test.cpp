// The error box's text: long lines broken at spaces, since SDL's box does not wrap.
#include <gtest/gtest.h>

#include "sdl/error_box.h"

namespace vantrel {
namespace {

TEST(ErrorBoxText, LongLinesBreakAtTheLastSpaceThatFitsAndLineBreaksStay) {
  struct TCase {
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  const TCase cases[] = {
      {"short line", 20, "short line"},
      {"aaa bbb ccc ddd", 7, "aaa bbb\nccc ddd"},
      {"aaa bbb ccc ddd", 8, "aaa bbb\nccc ddd"},
      {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
      {"one\ntwo three four", 9, "one\ntwo three\nfour"},
      {"averyveryverylongword and more", 8, "averyveryverylongword\nand more"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedForBox(c.text, c.width), c.wrapped);
  }
}

}  // namespace
}  // namespace vantrel
