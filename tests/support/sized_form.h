// The game's form on the real renderer at a chosen screen size (see TSizedViewBackend), with
// fixed clocks, driven through its handlers as the program's loop and the mouse would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/main_form.h"
#include "form_fixture.h"
#include "game/shots.h"
#include "sized_view_backend.h"

namespace vantrel::test_support {

struct TSizedForm {
  TSizedForm(int width, int height, TUiScale scale = {}, TGLDialect dialect = TGLDialect::desktop) {
    TFormEnvironment env;
    env.uiScale = scale;
    env.frameClock = &clock;
    env.timeOfDay = &timeOfDay;
    env.errors = &errors;
    auto b = std::make_unique<TSizedViewBackend>(width, height, dialect);
    backend = b.get();
    env.viewerBackend = std::move(b);
    env.scoreStore = &scores;
    env.scoreFolder = "/game";
    form = std::make_unique<TForm1>(std::move(env));
  }

  // One turn of the program's loop: draw, then one frame of the clock, dt seconds on.
  void Frame(double dt = 0.02) {
    clock.now += dt;
    form->GLSceneViewer.RenderAndPump();
    form->cad.Progress();
  }
  // The pointer onto cell (X, Y), a frame, then a left click there.
  void ClickCell(int X, int Y) {
    const glm::ivec2 p = CellCentrePixel(*form, X, Y);
    form->GLSceneViewerMouseMove(0, p.x, p.y);
    Frame();
    form->GLSceneViewerMouseDown(TMouseButton::mbLeft, 0, p.x, p.y);
    form->GLSceneViewerMouseUp(TMouseButton::mbLeft, 0, p.x, p.y);
  }
  // From the menu to the battle: the fleet that TFormHarness places, by clicks.
  void PlaceFleet() {
    form->NewGameMouseUp(form->NewGame, TMouseButton::mbLeft, 0, 0, 0);
    Frame();
    ClickTestFleet([this](int X, int Y) { ClickCell(X, Y); }, [this] { Frame(); });
  }
  // A time of day from which the computer's next shot hits one of the player's ships.
  std::uint32_t ReadingForComputerHit() const { return ReadingForComputerShot(*form, true); }

  TFakeFrameClock clock;
  TFakeTimeOfDay timeOfDay;
  TRecordingErrors errors;
  TMemoryScoreStore scores;
  TSizedViewBackend* backend = nullptr;
  std::unique_ptr<TForm1> form;
};

}  // namespace vantrel::test_support
