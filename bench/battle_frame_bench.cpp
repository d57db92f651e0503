// One battle frame of the frame driver without drawing: the status text, the sea by turn and the
// rebuild of the player's sea (4,900 samples through its height handler).
#include <benchmark/benchmark.h>

#include "form_fixture.h"

namespace vantrel {
namespace {

void BM_BattleFrameLogic(benchmark::State& state) {
  testing::TFormHarness h;
  TForm1& form = *h.form;
  form.gameStarted = true;
  form.playing = true;
  form.players[1].myTurn = true;
  form.turnTimer = 0.0f;
  form.hff->BuildMeshIfNeeded();
  for (auto _ : state) {
    form.cadProgress(0.016, 1.0);
    form.hff->BuildMeshIfNeeded();
    benchmark::DoNotOptimize(form.hff->Vertices().data());
  }
}
BENCHMARK(BM_BattleFrameLogic)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel
