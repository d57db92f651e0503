// What the game asks of its page (web/index.html): the error box, the notice that the game has
// ended, the start-up mark, the address's flags and pictures of the canvas.
#pragma once

#include <optional>
#include <string>

#include "base/error_report.h"

namespace vantrel {

// Shows `message` in the page's modal box (an HTML dialog); messages that come while it is open
// are added below the first. Also written to the browser's console.
void ShowPageError(const std::string& message);

// The error report of the browser: each message in the page's box.
class TPageErrorReport final : public IErrorReport {
 public:
  void Report(const std::string& message) override { ShowPageError(message); }
};

// The game has ended (the player closed the form): the page says so and offers to play again.
void ShowGameEnded();

// performance.mark("vantrel-menu-shown"): the first frame that shows the menu has been drawn.
void MarkMenuShown();

// The value of the parameter `name` of the page's address ("" for "?demo"); nullopt when the
// address has no such parameter.
std::optional<std::string> PageParameter(const std::string& name);

// Keeps the canvas's picture as it stands as a PNG data URL in window.vantrelCaptures[name], for
// tests to read, after a performance mark "vantrel-demo-<name>": the bench finds the demo's views
// in time by these marks, and leaves out the frame that made the picture.
void KeepCanvasPicture(const std::string& name);

}  // namespace vantrel
