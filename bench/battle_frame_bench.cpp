// One battle frame of the frame driver without drawing: the status text, the sea by turn and the
// rebuild of the player's sea (4,900 samples through its height handler).
#include <benchmark/benchmark.h>

#include "app/unit1.h"
#include "game/score_store.h"

namespace vantrel {
namespace {

class TBenchClock final : public IMonotonicClock {
 public:
  double Seconds() override { return now += 0.016; }
  double now = 0.0;
};

class TBenchTimeOfDay final : public ITimeOfDayClock {
 public:
  std::uint32_t MillisecondsOfDay() override { return ms; }
  void WaitForNextReading() override { ++ms; }
  std::uint32_t ms = 1000;
};

class TSilentErrors final : public IErrorReport {
 public:
  void Report(const std::string&) override {}
};

class TNoWindow final : public IViewerBackend {
 public:
  void DesktopMode(int& w, int& h, int& bpp) override {
    w = 1024;
    h = 768;
    bpp = 24;
  }
  void Open(TGLFullScreenViewer&) override { open_ = true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Render(TGLFullScreenViewer&) override {}
  void PumpEvents(TGLFullScreenViewer&) override {}
  void Present() override {}
  glm::vec3 PixelToWorld(TGLFullScreenViewer&, int, int) override { return {}; }

 private:
  bool open_ = false;
};

void BM_BattleFrameLogic(benchmark::State& state) {
  TBenchClock clock;
  TBenchTimeOfDay timeOfDay;
  TSilentErrors errors;
  TPosixScoreStore store;
  TFormEnvironment env;
  env.FrameClock = &clock;
  env.TimeOfDay = &timeOfDay;
  env.Errors = &errors;
  env.ViewerBackend = std::make_unique<TNoWindow>();
  env.ScoreStore = &store;
  env.ScoreFolder = "/nonexistent";
  TForm1 form(std::move(env));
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
