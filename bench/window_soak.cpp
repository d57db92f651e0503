// A soak of the real window: the demo's scripted player plays whole games one after another in
// one process, for as long as asked, and the resident memory is read at the end of every game.
// Each game gets the program's own life: a new SDL window, OpenGL context and renderer, the game
// from the menu to game over, then all of it closed. With --one-window every game draws through
// the same window, context and renderer instead, which the program itself never does (it plays
// one game per renderer). Run by bench/soak.sh under Xvfb.
//   vantrel_window_soak [--minutes M] [--scale S] [--min-games N] [--one-window]
// Prints one line per game ("game N frames F seconds T rss_kb R heap_in_use_kb H") and a summary;
// exits 1 when a game reported an error or stalled, or when the resident memory after the last
// game exceeds that after the first by 1 MB or more.
// The resident memory is read after each game is closed and the heap it freed is handed back
// (ReturnStartUpHeap, as the next start-up would do anyway): the program keeps freed heap for
// its frames' sake, and where a game's allocations land in the heap kept from the games before
// it differs from game to game by a few megabytes of free pages. What stays then is what the
// games left behind.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_player.h"
#include "app/demo_score_store.h"
#include "app/heap_policy.h"
#include "app/main_form.h"
#include "app/time_scale.h"
#include "peak_resident.h"
#include "sdl/viewer_backend.h"

namespace vantrel {
namespace {

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes of the heap in use (not free), in kB.
long HeapInUseKb() {
  return static_cast<long>(mallinfo2().uordblks / 1024);
}

// Every game's form draws through the one real backend, which keeps its window, context and
// renderer when a form hides it at its end and the next one shows it again.
class TLastingBackend final : public IViewerBackend {
 public:
  explicit TLastingBackend(TSdlViewerBackend& real) : real_(real) {}
  void DesktopMode(int& w, int& h, int& bpp) override { real_.DesktopMode(w, h, bpp); }
  void Open(TGLFullScreenViewer& viewer) override { real_.Open(viewer); }
  void Close() override { real_.Close(); }
  bool IsOpen() const override { return real_.IsOpen(); }
  void Render(TGLFullScreenViewer& viewer) override { real_.Render(viewer); }
  bool DrawsFrames() const override { return real_.DrawsFrames(); }
  void PumpEvents(TGLFullScreenViewer& viewer) override { real_.PumpEvents(viewer); }
  void Present() override { real_.Present(); }
  glm::vec3 PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) override {
    return real_.PixelToWorld(viewer, x, y);
  }

 private:
  TSdlViewerBackend& real_;
};

class TPrintingErrors final : public IErrorReport {
 public:
  void Report(const std::string& message) override {
    std::fprintf(stderr, "window_soak: the game reported: %s\n", message.c_str());
    ++count;
  }
  int count = 0;
};

struct TGameResult {
  long frames = 0;
  double seconds = 0.0;
  bool finished = false;
};

// One whole game through the program's own loop (draw and pump, the frame clock, the demo's
// step), from the menu to the demo's game-over picture.
TGameResult PlayOneGame(TSdlViewerBackend* lasting, double scale, std::uint32_t seed,
                        TPrintingErrors& errors, double stallSeconds) {
  TGameClocks clocks(scale);
  TDemoScoreStore scores;
  TFormEnvironment env;
  env.frameClock = &clocks.Frame();
  env.timeOfDay = &clocks.TimeOfDay();
  env.errors = &errors;
  if (lasting != nullptr) {
    env.viewerBackend = std::make_unique<TLastingBackend>(*lasting);
  } else {
    env.viewerBackend = std::make_unique<TSdlViewerBackend>();
  }
  env.scoreStore = &scores;
  env.scoreFolder = "/soak";
  TForm1 form(std::move(env));
  TDemoPlayer demo(
      form, [](const std::string&) {}, seed);
  ReturnStartUpHeap();

  TGameResult result;
  const double start = RealSeconds();
  while (!form.Closed() && !demo.Finished()) {
    form.GLSceneViewer.RenderAndPump();
    // A failure switches the clock off and is reported; the soak then ends with the game.
    if (!form.cad.Progress() && errors.count > 0) break;
    const double now = clocks.Frame().Seconds();
    if (demo.Due(now)) form.GLSceneViewer.Backend()->Render(form.GLSceneViewer);
    demo.Step(now);
    ++result.frames;
    if (RealSeconds() - start > stallSeconds) break;
  }
  result.seconds = RealSeconds() - start;
  result.finished = demo.Finished();
  return result;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  using namespace vantrel;
  double minutes = 20.0, scale = 10.0;
  int minGames = 2;
  bool oneWindow = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--one-window") == 0) oneWindow = true;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--scale") == 0) scale = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--min-games") == 0) minGames = std::atoi(argv[i + 1]);
  }
  KeepFreedHeap();
  std::unique_ptr<TSdlViewerBackend> lasting;
  if (oneWindow) lasting = std::make_unique<TSdlViewerBackend>();
  TPrintingErrors errors;
  const double start = RealSeconds();
  std::vector<long> rss;
  long frames = 0;
  for (int game = 1;; ++game) {
    const TGameResult r = PlayOneGame(lasting.get(), scale,
                                      static_cast<std::uint32_t>(20261216 + game), errors, 600.0);
    ReturnStartUpHeap();
    rss.push_back(ResidentKb());
    frames += r.frames;
    std::printf("game %d frames %ld seconds %.1f rss_kb %ld heap_in_use_kb %ld\n", game, r.frames,
                r.seconds, rss.back(), HeapInUseKb());
    std::fflush(stdout);
    if (!r.finished || errors.count > 0) {
      std::fprintf(stderr, "window_soak: game %d did not reach its end\n", game);
      return 1;
    }
    if (game >= minGames && RealSeconds() - start >= minutes * 60.0) break;
  }
  const long growth = rss.back() - rss.front();
  std::printf("# games %zu frames %ld minutes %.1f scale %g %s\n", rss.size(), frames,
              (RealSeconds() - start) / 60.0, scale, oneWindow ? "one-window" : "window-per-game");
  std::printf("# rss_kb first %ld last %ld growth %ld\n", rss.front(), rss.back(), growth);
  return growth < 1024 ? 0 : 1;
}
