// zenity or kdialog, started without a shell.
#include "sdl/dialog_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace vantrel {
namespace {

// Runs the program named by args[0] (looked up on PATH) and waits for it. True when it ran and
// ended as a dialog does once closed: 0 for its button, 1 for the window closed (zenity).
bool RunDialog(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

}  // namespace

bool ShowErrorWithDialogProgram(const std::string& title, const std::string& text) {
  return RunDialog({"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text}) ||
         RunDialog({"kdialog", "--title", title, "--error", text});
}

}  // namespace vantrel
