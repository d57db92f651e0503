// A desktop's own dialog program for an error message, where SDL's message box cannot show one.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Shows an error message with the title as caption through the first of zenity and kdialog that
// is installed and shows it (SDL's message box on Wayland needs zenity, and shows nothing
// without it), and waits until the player closes it. The program is started from an argument
// vector, never through a shell, so that no text of the message can change the command. False
// where neither showed it; what a program that failed wrote on its standard error is passed on
// to ours.
bool ShowErrorWithDialogProgram(const std::string& title, const std::string& text);

// Whether a dialog program that ended with `waitStatus` (as waitpid gives it) after writing
// `errorOutput` on its standard error showed its box: 0 is its button, 1 the box closed
// (zenity's Cancel, Escape or the window's close button; kdialog's too). GTK ends a program that
// cannot open its display with 1 as well, after saying so on standard error: that box was never
// seen. Any other code (127 from a wrapper that could not start it, 255 from zenity's own
// errors) or a signal (Qt aborts without a display) means it was not shown.
bool DialogWasShown(int waitStatus, std::string_view errorOutput);

}  // namespace vantrel
