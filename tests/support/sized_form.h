// The game's form on the real renderer at a chosen screen size (see TSizedViewBackend), with
// fixed clocks, driven through its handlers as the program's loop and the mouse would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/unit1.h"
#include "form_fixture.h"
#include "game/shots.h"
#include "sized_view_backend.h"

namespace vantrel::test_support {

struct TSizedForm {
  TSizedForm(int width, int height) {
    TFormEnvironment env;
    env.frameClock = &clock;
    env.timeOfDay = &timeOfDay;
    env.errors = &errors;
    auto b = std::make_unique<TSizedViewBackend>(width, height);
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
    for (int x : {1, 3, 5, 7, 9}) ClickCell(x, 1);
    Frame();
    for (int y : {3, 5, 7}) ClickCell(1, y);
    Frame();
    for (int y : {3, 5}) ClickCell(6, y);
    Frame();
    ClickCell(9, 9);
    Frame();
  }
  // A time of day from which the computer's next shot hits one of the player's ships.
  std::uint32_t ReadingForComputerHit() const {
    const TGrid& board = form->players[1].board;
    for (std::uint32_t ms = 1000;; ++ms) {
      TRandomSource random(0);
      const TCell target = ShotCellOfReading(random, ms);
      const TColor cell = board[target.x][target.y];
      if (!IsShotCell(cell) && cell != clSilver) return ms;
    }
  }

  TFakeFrameClock clock;
  TFakeTimeOfDay timeOfDay;
  TRecordingErrors errors;
  TMemoryScoreStore scores;
  TSizedViewBackend* backend = nullptr;
  std::unique_ptr<TForm1> form;
};

}  // namespace vantrel::test_support
