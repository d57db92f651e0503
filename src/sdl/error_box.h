// The application's error report: one line to the player in a modal box, and to standard error.
#pragma once

#include <cstddef>
#include <string>

#include "base/error_report.h"

namespace vantrel {

// Writes "title: message." to standard error and, where a display is available, shows it to the
// player in a modal box and waits until it is dismissed: drawn in the game's own window where one
// stands and can draw it (CurrentWindowErrorBox: on Wayland); otherwise SDL's message box with an
// error icon and the title as caption, over the game's window while the video system is up, else
// without a parent; where SDL's box cannot be shown, or on Wayland before it (SDL's box there is
// zenity, misjudged), zenity or kdialog where installed. Before any window stands (no display,
// no OpenGL) the chain alone serves.
class TApplicationErrorReport final : public IErrorReport {
 public:
  explicit TApplicationErrorReport(std::string title) : title_(std::move(title)) {}
  void Report(const std::string& message) override;
  // Off for headless runs (no window system): then only standard error gets the line.
  bool ShowMessageBox = true;

 private:
  std::string title_;
};

// `text` with its lines broken at spaces into lines of at most `width` characters (a longer word
// stands alone on its line): SDL's message box does not wrap, and shows a line wider than the
// screen cut off at both sides.
std::string WrappedForBox(const std::string& text, std::size_t width);

}  // namespace vantrel
