// Entry point: reads the command line, creates the main form over the viewer (full screen or in a
// window) and runs the frame loop, with the scripted player of the demo when asked for.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "app/cell_pixel_table.h"
#include "app/command_line.h"
#include "app/demo_player.h"
#include "app/demo_score_store.h"
#include "app/heap_policy.h"
#include "app/posix_score_store.h"
#include "app/time_scale.h"
#include "app/unit1.h"
#include "app/user_folders.h"
#include "game/score_store.h"
#include "sdl/error_box.h"
#include "sdl/frame_capture.h"
#include "sdl/video_driver_choice.h"
#include "sdl/viewer_backend.h"

namespace {

// Saves the scene as it stands now into folder/name.png: a frame drawn for the picture alone.
bool CaptureScreen(vantrel::TForm1& form, const std::string& folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  vantrel::TGLFullScreenViewer& viewer = form.GLSceneViewer;
  if (!viewer.IsActive()) return false;
  viewer.Backend()->Render(viewer);
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  std::string error;
  if (!vantrel::SaveBackBufferPng(viewer.Width, viewer.Height, path, error)) {
    std::fprintf(stderr, "Vantrel: cannot save %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantrel;
  std::string commandLineError;
  const std::optional<TCommandLine> options = ParseCommandLine(argc, argv, commandLineError);
  if (!options) {
    std::fprintf(stderr, "vantrel: %s\n", commandLineError.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (options->cellPixelsWidth) {
    PrintCellPixels(*options->cellPixelsWidth, *options->cellPixelsHeight, stdout);
    return 0;
  }
  PreferX11WhereOnlyDisplayIsSet();
  KeepFreedHeap();

  // Real time unless the environment asks for a faster pace (tests and the demo's pictures).
  std::string timeScaleError;
  const std::optional<double> timeScale =
      ParseTimeScale(std::getenv(kTimeScaleVariable), timeScaleError);
  if (!timeScale) {
    std::fprintf(stderr, "vantrel: %s\n", timeScaleError.c_str());
    return 2;
  }
  TGameClocks clocks(*timeScale);
  IMonotonicClock& frameClock = clocks.Frame();
  ITimeOfDayClock& timeOfDay = clocks.TimeOfDay();
  TApplicationErrorReport errors("Vantrel");
  TPosixScoreStore playerScores;
  TDemoScoreStore demoScores;

  try {
    TFormEnvironment env;
    env.frameClock = &frameClock;
    env.timeOfDay = &timeOfDay;
    env.errors = &errors;
    auto backend = std::make_unique<TSdlViewerBackend>();
    TWindowChoice window;
    window.windowed = options->window;
    window.width = options->windowWidth;
    window.height = options->windowHeight;
    window.display = options->display;
    backend->SetWindowChoice(window);
    if (const std::string cache = ChooseCacheFolder(); !cache.empty()) {
      backend->SetProgramBinaryFolder(cache);
    }
    env.uiScale = backend->UiScale(options->scale);
    env.viewerBackend = std::move(backend);
    // The demo's scores stay in memory: it never touches the player's list.
    env.scoreStore = options->demo ? static_cast<IScoreStore*>(&demoScores) : &playerScores;
    env.scoreFolder = ChooseScoreFolder();
    TForm1 form(std::move(env));
    Form1 = &form;

    bool capturesSaved = true;
    std::unique_ptr<TDemoPlayer> demo;
    if (options->demo) {
      const std::string folder = options->screenshotFolder;
      demo = std::make_unique<TDemoPlayer>(
          form,
          [&form, folder, &capturesSaved](const std::string& name) {
            if (!folder.empty() && !CaptureScreen(form, folder, name)) capturesSaved = false;
          },
          timeOfDay.MillisecondsOfDay());
    }

    ReturnStartUpHeap();
    while (!form.Closed()) {
      form.GLSceneViewer.RenderAndPump();
      if (form.Closed()) break;
      // After a failure the clock stays off and the game stands still; the window still
      // answers, so Escape quits. Do not spin a core meanwhile.
      if (!form.cad.Progress()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (demo) {
        const double now = frameClock.Seconds();
        // The player's clicks pick through the depth of the frame drawn last; the one on screen
        // has been presented, so draw the scene once more for them.
        if (demo->Due(now)) form.GLSceneViewer.Backend()->Render(form.GLSceneViewer);
        demo->Step(now);
        // With pictures asked for, the demo ends once the last one is saved.
        if (demo->Finished() && !options->screenshotFolder.empty()) {
          form.GLSceneViewer.Active(false);
          form.Close();
        }
      }
    }
    const int code = capturesSaved ? form.ExitCode() : 1;
    Form1 = nullptr;
    return code;
  } catch (const std::exception& e) {
    errors.Report(e.what());
    return 1;
  }
}
