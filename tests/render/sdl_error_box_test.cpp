// The error box's text: long lines broken at spaces, since SDL's box does not wrap; and whether a
// desktop's dialog program showed the box, from how it ended.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "sdl/dialog_program.h"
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

TEST(DialogProgram, ShownForItsButtonOrItsWindowClosedButNotWhenItCouldNotOpenTheDisplay) {
  struct TCase {
    int status;
    const char* errorOutput;
    bool shown;
  };
  const TCase cases[] = {
      {W_EXITCODE(0, 0), "", true},
      // Cancel, Escape or the close button: the player saw it.
      {W_EXITCODE(1, 0), "", true},
      {W_EXITCODE(1, 0), "Gtk-Message: 10:02:11.123: GtkDialog mapped without a transient parent",
       true},
      // GTK could not open the display and ended the program with the same 1.
      {W_EXITCODE(1, 0), "(zenity:4242): Gtk-WARNING **: 10:02:11.123: cannot open display: :9",
       false},
      {W_EXITCODE(1, 0), "Failed to open display", false},
      // A wrapper that could not start it, zenity's own error, a timeout never asked for.
      {W_EXITCODE(127, 0), "", false},
      {W_EXITCODE(255, 0), "", false},
      {W_EXITCODE(5, 0), "", false},
      // kdialog's Qt aborts where it has no display.
      {W_EXITCODE(0, SIGABRT), "qt.qpa.xcb: could not connect to display", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.errorOutput);
    EXPECT_EQ(DialogWasShown(c.status, c.errorOutput), c.shown);
  }
}

}  // namespace
}  // namespace vantrel
