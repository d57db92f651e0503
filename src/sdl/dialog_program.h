// A desktop's own dialog program for an error message, where SDL's message box cannot show one.
#pragma once

#include <string>

namespace vantrel {

// Shows an error message with the title as caption through the first of zenity and kdialog that
// is installed and shows it (SDL's message box on Wayland needs zenity, and shows nothing
// without it), and waits until the player closes it. The program is started from an argument
// vector, never through a shell, so that no text of the message can change the command. False
// where neither showed it.
bool ShowErrorWithDialogProgram(const std::string& title, const std::string& text);

}  // namespace vantrel
