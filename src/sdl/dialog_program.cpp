// zenity or kdialog, started without a shell.
#include "sdl/dialog_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

extern char** environ;

namespace vantrel {
namespace {

// What a file holds from its start, at most `limit` bytes.
std::string ReadBack(std::FILE* file, std::size_t limit) {
  std::string out;
  std::rewind(file);
  char buffer[512];
  std::size_t n = 0;
  while (out.size() < limit && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    out.append(buffer, n);
  }
  return out;
}

// Runs the program named by args[0] (looked up on PATH), waits for it and tells whether it
// showed its box (DialogWasShown). Its standard error goes to a temporary file rather than a
// pipe: a helper it starts (an accessibility bus) may hold a pipe open long after it ends.
bool RunDialog(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* errors = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (errors != nullptr) posix_spawn_file_actions_adddup2(&actions, fileno(errors), 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool waited = spawned == 0;
  while (waited && waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) waited = false;
  }
  const std::string said = errors != nullptr ? ReadBack(errors, 64 * 1024) : std::string();
  if (errors != nullptr) std::fclose(errors);
  const bool shown = waited && DialogWasShown(status, said);
  if (!shown && !said.empty()) {
    std::fwrite(said.data(), 1, said.size(), stderr);
    std::fflush(stderr);
  }
  return shown;
}

}  // namespace

bool DialogWasShown(int waitStatus, std::string_view errorOutput) {
  if (!WIFEXITED(waitStatus)) return false;
  const int code = WEXITSTATUS(waitStatus);
  if (code == 0) return true;
  if (code != 1) return false;
  // GTK 3 says "cannot open display: ...", GTK 4 "Failed to open display".
  return errorOutput.find("cannot open display") == std::string_view::npos &&
         errorOutput.find("Failed to open display") == std::string_view::npos;
}

bool ShowErrorWithDialogProgram(const std::string& title, const std::string& text) {
  return RunDialog({"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text}) ||
         RunDialog({"kdialog", "--title", title, "--error", text});
}

}  // namespace vantrel
