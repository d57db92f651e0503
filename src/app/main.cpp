// Entry point: reads the command line, creates the main form over the viewer (full screen or in a
// window) and runs the frame loop, with the scripted player of the demo when asked for.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "app/command_line.h"
#include "app/demo_player.h"
#include "app/demo_score_store.h"
#include "app/heap_policy.h"
#include "app/main_form.h"
#include "app/posix_score_store.h"
#include "app/time_scale.h"
#include "app/user_folders.h"
#include "base/startup_trace.h"
#include "game/score_store.h"
#include "scene/cell_pixels.h"
#include "scene/textures.h"
#include "sdl/error_box.h"
#include "sdl/frame_capture.h"
#include "sdl/viewer_backend.h"

namespace {

// Saves the scene as it stands now into folder/name.png: a frame drawn for the picture alone.
// Returns what the player is told when the picture cannot be saved; empty when it was.
std::string CaptureScreen(vantrel::TForm1& form, const std::string& folder,
                          const std::string& name) {
  const std::string failure = "Cannot save the demo's pictures in " + folder + ": ";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return failure + ec.message();
  vantrel::TGLFullScreenViewer& viewer = form.GLSceneViewer;
  if (!viewer.IsActive()) return failure + "the window is closed";
  viewer.Backend()->Render(viewer);
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  std::string error;
  if (!vantrel::SaveBackBufferPng(viewer.Width, viewer.Height, path, error)) {
    return failure + name + ".png: " + error;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantrel;
  StartupMark("main");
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
    // The play area's pictures, which the menu does not show, are drawn in code on a thread of
    // their own while the window opens. Not sooner: started beside the window system's start, a
    // round trip to the X server after another, the thread slowed it by a third (10 ms) on two
    // cores, where the server needs one of them to answer.
    backend->StartVideo();
    std::shared_future<TScenePictures> scenePictures;
    try {
      scenePictures = std::async(std::launch::async, MakeScenePictures).share();
    } catch (const std::system_error&) {
      // No thread to be had: the form makes them with its other resources.
    }
    // The compiled shader programs and the fonts' atlases are kept for the next start.
    if (const std::string cache = ChooseCacheFolder(); !cache.empty()) {
      backend->SetProgramBinaryFolder(cache);
      env.fontAtlases.cache = cache;
    }
    env.scenePictures = scenePictures;
    env.uiScale = backend->UiScale(options->scale);
    StartupMark("window and renderer ready");
    env.viewerBackend = std::move(backend);
    // The demo's scores stay in memory: it never touches the player's list.
    env.scoreStore = options->demo ? static_cast<IScoreStore*>(&demoScores) : &playerScores;
    env.scoreFolder = ChooseScoreFolder();
    TForm1 form(std::move(env));
    StartupMark("form made");

    bool capturesSaved = true;
    std::unique_ptr<TDemoPlayer> demo;
    if (options->demo) {
      const std::string folder = options->screenshotFolder;
      // A picture that cannot be saved ends the demo: the ones after it would fail the same way.
      demo = std::make_unique<TDemoPlayer>(
          form,
          [&form, &errors, folder, &capturesSaved](const std::string& name) {
            if (folder.empty() || !capturesSaved) return;
            const std::string failure = CaptureScreen(form, folder, name);
            if (failure.empty()) return;
            capturesSaved = false;
            errors.Report(failure);
            form.Close();
          },
          timeOfDay.MillisecondsOfDay());
    }

    ReturnStartUpHeap();
    int frames = 0;
    while (!form.Closed()) {
      form.GLSceneViewer.RenderAndPump();
      // The frame after the first present builds the programs that the menu did not need: what
      // building them freed is handed back too.
      if (++frames == 2) ReturnStartUpHeap();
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
    return capturesSaved ? form.ExitCode() : 1;
  } catch (const std::exception& e) {
    errors.Report(e.what());
    return 1;
  }
}
