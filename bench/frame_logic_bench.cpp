// The frame logic without drawing, view by view on the headless form (the battle with the
// status text, the sea by turn and the rebuild of the player's sea, 4,900 samples through its
// height handler), and the draw-data builder's walk of the game's scene.
#include <benchmark/benchmark.h>

#include "engine/draw_builder.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

// One frame of the frame driver in a view, the sea rebuilt when asked as drawing would.
void RunFrames(benchmark::State& state, test_support::TFormHarness& h) {
  TForm1& form = *h.form;
  form.hff->BuildMeshIfNeeded();
  for (auto _ : state) {
    form.cadProgress(0.016, 1.0);
    form.hff->BuildMeshIfNeeded();
    benchmark::DoNotOptimize(form.hff->Vertices().data());
  }
}

void BM_MenuFrameLogic(benchmark::State& state) {
  test_support::TFormHarness h;
  RunFrames(state, h);
}
BENCHMARK(BM_MenuFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_PlacementFrameLogic(benchmark::State& state) {
  test_support::TFormHarness h;
  h.form->NewGameMouseUp(h.form->NewGame, TMouseButton::mbLeft, 0, 0, 0);
  h.Frame();
  RunFrames(state, h);
}
BENCHMARK(BM_PlacementFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameLogic(benchmark::State& state) {
  test_support::TFormHarness h;
  TForm1& form = *h.form;
  form.gameStarted = true;
  form.playing = true;
  form.players[1].myTurn = true;
  form.turnTimer = 0.0f;
  RunFrames(state, h);
}
BENCHMARK(BM_BattleFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_GameOverFrameLogic(benchmark::State& state) {
  test_support::TFormHarness h;
  h.PlaceFleetAndStartBattle();
  h.form->players[2].cellsLeft = 0;
  h.Frame();
  RunFrames(state, h);
}
BENCHMARK(BM_GameOverFrameLogic)->Unit(benchmark::kMicrosecond);

// The builder's walk of the battle's scene at 1920 x 1080 (draw data and damage), with the
// player's sea rebuilt to the same cells every frame as the frame driver asks.
void BM_BuildDrawData(benchmark::State& state) {
  test_support::TFormHarness h(1920, 1080);
  h.PlaceFleetAndStartBattle();
  TForm1& form = *h.form;
  form.players[1].myTurn = false;
  form.players[2].myTurn = true;
  form.turnTimer = 1.0e6f;
  h.Frame();
  TDrawDataBuilder builder;
  TDrawData data;
  builder.Build(form.GLSceneViewer, data);
  for (auto _ : state) {
    form.hff->StructureChanged();
    builder.Build(form.GLSceneViewer, data);
    benchmark::DoNotOptimize(data.damage.data());
  }
}
BENCHMARK(BM_BuildDrawData)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel
