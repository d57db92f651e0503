// Frame times of the real game on the real window, view by view, in half-second slices that
// alternate with bare frames (clear and present only) in the same window, so that each game
// slice is compared with its neighbours under the same load of the machine.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/heap_policy.h"
#include "bare_frame.h"
#include "form_fixture.h"
#include "gl/renderer.h"
#include "peak_resident.h"
#include "sdl/viewer_backend.h"

namespace vantrel {
namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t i =
      std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct TGame {
  TSystemMonotonicClock clock;
  test_support::TFakeTimeOfDay timeOfDay;
  test_support::TRecordingErrors errors;
  test_support::TMemoryScoreStore scores;
  std::unique_ptr<TForm1> form;

  TGame() {
    TFormEnvironment env;
    env.frameClock = &clock;
    env.timeOfDay = &timeOfDay;
    env.errors = &errors;
    env.viewerBackend = std::make_unique<TSdlViewerBackend>();
    env.scoreStore = &scores;
    env.scoreFolder = "/bench";
    form = std::make_unique<TForm1>(std::move(env));
  }

  TSdlViewerBackend& Backend() {
    return *static_cast<TSdlViewerBackend*>(form->GLSceneViewer.Backend());
  }

  // One pass of the program's own loop.
  void Frame() {
    form->GLSceneViewer.RenderAndPump();
    form->cad.Progress();
  }

  void Press(int X, int Y) {
    Frame();
    const glm::ivec2 p = test_support::CellCentrePixel(*form, X, Y);
    form->GLSceneViewerMouseMove(0, p.x, p.y);
    form->GLSceneViewerMouseDown(TMouseButton::mbLeft, 0, p.x, p.y);
    Frame();
  }

  void ToPlacement() {
    form->NewGameMouseUp(form->NewGame, TMouseButton::mbLeft, 0, 0, 0);
    for (int i = 0; i < 3; ++i) Frame();
  }

  // Places the whole fleet through the viewer's pick, lets the computer fire once and keeps
  // the player's sea, with the flame on the computer's last shot, on screen.
  void ToBattle() {
    for (int x : {1, 3, 5, 7, 9}) Press(x, 1);
    for (int y : {3, 5, 7}) Press(1, y);
    for (int y : {3, 5}) Press(6, y);
    Press(9, 9);
    for (int i = 0; i < 3; ++i) Frame();
    if (!form->playing) {
      std::fprintf(stderr, "frame_bench: the fleet was not placed\n");
      std::exit(1);
    }
    form->players[1].myTurn = false;
    form->players[2].myTurn = true;
    form->turnTimer = 0.0f;
    Frame();
    HoldBattle();
    for (int i = 0; i < 60; ++i) Frame();  // a flame in full burn
  }
  void HoldBattle() {
    form->players[1].myTurn = false;
    form->players[2].myTurn = true;
    form->turnTimer = 1.0e6f;
  }

  void ToGameOver() {
    form->players[2].cellsLeft = 0;
    for (int i = 0; i < 3; ++i) Frame();
  }
};

struct TSliceResult {
  std::vector<double> game, bare;
  double ratio = 0.0;
};

// Frames of the view and bare frames in alternating slices until each side has at least
// minFrames frames and minSlices slices. The first frame of a slice is left out: it pays for
// the switch.
TSliceResult MeasureView(TGame& game, TBareFrame& bare, double sliceSeconds, int minFrames,
                         int minSlices, bool holdBattle) {
  TSliceResult r;
  std::vector<double> sliceMedians[2];
  for (int slice = 0;; ++slice) {
    const bool isGame = slice % 2 == 0;
    std::vector<double> times;
    const double start = Now();
    double last = start;
    while (last - start < sliceSeconds) {
      if (isGame) {
        if (holdBattle) game.HoldBattle();
        game.Frame();
      } else {
        bare.Frame();
      }
      if (!isGame && last == start) game.Backend().Renderer()->Invalidate();
      const double t = Now();
      times.push_back((t - last) * 1000.0);
      last = t;
    }
    if (times.size() > 1) times.erase(times.begin());
    std::vector<double>& all = isGame ? r.game : r.bare;
    all.insert(all.end(), times.begin(), times.end());
    sliceMedians[isGame ? 0 : 1].push_back(Quantile(times, 0.5));
    if (!isGame && static_cast<int>(r.game.size()) >= minFrames &&
        static_cast<int>(r.bare.size()) >= minFrames && slice + 1 >= 2 * minSlices) {
      break;
    }
  }
  // Each game slice against the mean of the bare slices on either side of it.
  std::vector<double> ratios;
  const auto& g = sliceMedians[0];
  const auto& b = sliceMedians[1];
  for (std::size_t i = 0; i < g.size(); ++i) {
    double neighbour = b[i];
    if (i > 0) neighbour = 0.5 * (b[i - 1] + b[i]);
    if (neighbour > 0.0) ratios.push_back(g[i] / neighbour);
  }
  r.ratio = Quantile(ratios, 0.5);
  return r;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  using namespace vantrel;
  KeepFreedHeap();
  double slice = 0.5;
  int minFrames = 300, minSlices = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--slice") == 0) slice = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--frames") == 0) minFrames = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--slices") == 0) minSlices = std::atoi(argv[i + 1]);
  }
  TGame game;
  game.Frame();
  ReturnStartUpHeap();
  if (!game.errors.messages.empty()) {
    std::fprintf(stderr, "frame_bench: %s\n", game.errors.messages.front().c_str());
    return 1;
  }
  TBareFrame bare(SDL_GL_GetCurrentWindow());
  std::printf("# renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const int w = game.form->GLSceneViewer.Width, h = game.form->GLSceneViewer.Height;

  auto report = [&](const char* view, const TSliceResult& r) {
    // view, size, game median, game p90, bare median, bare p90, ratio, frames
    std::printf("%s %dx%d %.3f %.3f %.3f %.3f %.2f %zu\n", view, w, h, Quantile(r.game, 0.5),
                Quantile(r.game, 0.9), Quantile(r.bare, 0.5), Quantile(r.bare, 0.9), r.ratio,
                r.game.size());
    std::fflush(stdout);
  };
  report("menu", MeasureView(game, bare, slice, minFrames, minSlices, false));
  game.ToPlacement();
  report("placement", MeasureView(game, bare, slice, minFrames, minSlices, false));
  game.ToBattle();
  report("battle", MeasureView(game, bare, slice, minFrames, minSlices, true));
  game.ToGameOver();
  report("gameover", MeasureView(game, bare, slice, minFrames, minSlices, false));
  // The game's peak through all four views (the bare frames add nothing to it).
  std::printf("# peak_rss_kb %ld\n", PeakResidentKb());
  if (!game.errors.messages.empty()) {
    std::fprintf(stderr, "frame_bench: %s\n", game.errors.messages.front().c_str());
    return 1;
  }
  return 0;
}
