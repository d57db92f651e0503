// Entry point of the browser build: creates the main form over the page's canvas and runs its
// frames on the browser's animation frames, with the demo's scripted player for "?demo". The
// address may carry "timescale=N" (1 to 1000) as the desktop's VANTREL_TIME_SCALE.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo_player.h"
#include "app/demo_score_store.h"
#include "app/main_form.h"
#include "app/shared_folder_score_store.h"
#include "app/time_scale.h"
#include "engine/ui_scale.h"
#include "game/score_store.h"
#include "scene/form_scene.h"
#include "scene/textures.h"
#include "web/animation_frames.h"
#include "web/canvas_backend.h"
#include "web/page.h"
#include "web/saved_folder.h"

namespace {

using namespace vantrel;

// Everything the game keeps between animation frames; lives until the page goes.
struct TWebGame {
  explicit TWebGame(double timeScale) : clocks(timeScale) {}
  TGameClocks clocks;
  TPageErrorReport errors;
  TSharedFolderScoreStore playerScores{SaveFolderUnderLock, errors};
  TDemoScoreStore demoScores;
  TCanvasViewerBackend* backend = nullptr;  // owned by the form's viewer
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TDemoPlayer> demo;
  bool menuMarked = false;
  bool afterMenuDone = false;  // the work of the frame after the menu's
};

// The scales the build made the fonts' atlases for (VANTREL_WEB_UI_SCALES, "1,1.5,2").
std::vector<TUiScale> OfferedScales() {
  std::vector<TUiScale> scales;
  std::string_view list = VANTREL_WEB_UI_SCALES;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (const std::optional<TUiScale> scale = ParseUiScale(list.substr(0, comma))) {
      scales.push_back(*scale);
    }
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return scales;
}

// One animation frame; false once the game has ended.
bool Frame(TWebGame& game) {
  TForm1& form = *game.form;
  // What the menu does not need comes in the frame after its first: the saved folder starts
  // filling from IndexedDB, and the play area's pictures are made (tens of milliseconds of
  // arithmetic, with no thread to make them on). The player's input is held from main until the
  // folder is filled, so that no click reads or saves the high scores before they are there.
  if (game.menuMarked && !game.afterMenuDone) {
    game.afterMenuDone = true;
    StartSavedFolderLoad();
    TakeScenePictures(form, MakeScenePictures());
  }
  if (game.backend->EventsHeld() && !SavedFolderLoading()) {
    game.backend->HoldEvents(false);
    if (const std::string failure = SavedFolderLoadFailure(); !failure.empty()) {
      game.errors.Report("The high scores saved in this browser could not be loaded (" + failure +
                         "); the scores of this visit will not be kept");
    }
  }
  if (!form.Closed()) form.GLSceneViewer.RenderAndPump();
  if (!game.menuMarked && game.backend->DrewLastFrame()) {
    game.menuMarked = true;
    MarkMenuShown();
  }
  if (form.Closed()) {
    ShowGameEnded();
    return false;
  }
  form.cad.Progress();
  if (game.demo) {
    const double now = game.clocks.Frame().Seconds();
    // The player's clicks pick through the frame drawn last: draw the scene as it stands now.
    if (game.demo->Due(now)) form.GLSceneViewer.Backend()->Render(form.GLSceneViewer);
    game.demo->Step(now);
  }
  return true;
}

}  // namespace

int main() {
  std::string timeScaleError;
  const std::optional<std::string> scaleText = PageParameter("timescale");
  const std::optional<double> timeScale =
      ParseTimeScale(scaleText ? scaleText->c_str() : nullptr, timeScaleError);
  if (!timeScale) {
    ShowPageError("The page's address asks for " + timeScaleError);
    return 1;
  }
  // Kept for the page's lifetime: the frames run after main has returned.
  static std::unique_ptr<TWebGame> game;
  game = std::make_unique<TWebGame>(*timeScale);
  const bool demo = PageParameter("demo").has_value();
  try {
    TFormEnvironment env;
    env.frameClock = &game->clocks.Frame();
    env.timeOfDay = &game->clocks.TimeOfDay();
    env.errors = &game->errors;
    auto backend = std::make_unique<TCanvasViewerBackend>();
    game->backend = backend.get();
    env.uiScale = backend->UiScale(OfferedScales());
    backend->MakeContext();
    backend->HoldEvents(true);
    env.fontAtlases.prebuilt = VANTREL_WEB_FONTS;
    env.scenePicturesLater = true;
    env.viewerBackend = std::move(backend);
    // The demo's scores stay in memory: it never touches the player's list.
    env.scoreStore = demo ? static_cast<IScoreStore*>(&game->demoScores) : &game->playerScores;
    env.scoreFolder = kSavedFolder;
    game->form = std::make_unique<TForm1>(std::move(env));
    if (demo) {
      game->demo = std::make_unique<TDemoPlayer>(
          *game->form,
          [](const std::string& name) {
            TGLFullScreenViewer& viewer = game->form->GLSceneViewer;
            viewer.Backend()->Render(viewer);
            KeepCanvasPicture(name);
          },
          game->clocks.TimeOfDay().MillisecondsOfDay());
    }
  } catch (const std::exception& e) {
    game->errors.Report(e.what());
    return 1;
  }
  RunOnAnimationFrames([] { return Frame(*game); });
  return 0;
}
