// Entry point: creates the main form over the full-screen viewer and runs the frame loop.
#include <SDL.h>
#include <malloc.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "app/unit1.h"
#include "app/posix_score_store.h"
#include "platform/sdl_viewer_backend.h"

namespace {

// The folder of the running executable, where score.txt lives.
std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace

int main() {
  using namespace vantrel;
  // Keep freed memory for the next frame instead of handing it back to the system after every
  // frame: the renderer's per-frame memory would otherwise fault in again each time.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);

  TSystemMonotonicClock frameClock;
  TSystemTimeOfDayClock timeOfDay;
  TApplicationErrorReport errors("Vantrel");
  TPosixScoreStore scoreStore;

  try {
    TFormEnvironment env;
    env.FrameClock = &frameClock;
    env.TimeOfDay = &timeOfDay;
    env.Errors = &errors;
    env.ViewerBackend = std::make_unique<TSdlViewerBackend>();
    env.ScoreStore = &scoreStore;
    env.ScoreFolder = ExecutableFolder();
    TForm1 form(std::move(env));
    Form1 = &form;

    while (!form.Closed()) {
      form.GLSceneViewer.RenderAndPump();
      if (form.Closed()) break;
      // After a failure the clock stays off and the game stands still; the window still
      // answers, so Escape quits. Do not spin a core meanwhile.
      if (!form.cad.Progress()) SDL_Delay(10);
    }
    const int code = form.ExitCode();
    Form1 = nullptr;
    return code;
  } catch (const std::exception& e) {
    errors.Report(e.what());
    return 1;
  }
}
