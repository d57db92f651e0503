// Cost of a frame on the SDL/OpenGL backend: the game's scene against clearing and presenting only.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "engine/viewer.h"
#include "fake_clocks.h"
#include "gl/renderer.h"
#include "scene/form_scene.h"
#include "sdl/viewer_backend.h"

namespace vantrel {
namespace {

// A viewer on the real backend (the offscreen driver where there is no X server) showing the
// game's scene in the battle: both seas' 84 markers, the player's sea rebuilt every frame, the
// flame, the outlines and the bottom panel with its texts.
struct TBenchScene {
  test_support::TFakeFrameClock clock;
  TSdlViewerBackend* backend = nullptr;
  std::unique_ptr<TGLFullScreenViewer> viewer;
  TFormScene scene;
  int frame = 0;

  TBenchScene() {
    auto b = std::make_unique<TSdlViewerBackend>(true);
    backend = b.get();
    viewer = std::make_unique<TGLFullScreenViewer>(clock, std::move(b));
    viewer->UseCurrentResolution();
    viewer->Active(true);
    BuildFormScene(scene);
    if (scene.Gui.Components.empty()) AddDefaultSkinComponents(scene.Gui);
    // The skin from the source tree (this file sits in bench/ beside data/).
    scene.Gui.SkinFileName =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "data/GUI/DefaultSkin.bmp")
            .string();
    scene.MenuCube->Visible = false;
    scene.pLayingCube->Visible = true;
    scene.hff2->Visible = false;
    scene.nmDn->SetTop(static_cast<float>(viewer->Height - 105));
    scene.nmDn->SetWidth(static_cast<float>(viewer->Width));
    for (TGLDummyCube* group : {scene.playerD, scene.enemyD}) {
      for (int i = 0; i < 42; ++i) {
        TGLCube* marker = group->AddNewChild<TGLCube>();
        marker->Position = {-static_cast<float>(i % 10 + 1), static_cast<float>(i / 10 + 1), 0};
      }
    }
    scene.hff->OnGetHeight = [this](float x, float y, float&, glm::vec4& c, TTexPoint&) {
      c = (static_cast<int>(x + y) + frame) % 7 == 0 ? glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)
                                                     : glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
    };
    viewer->SceneRoot = &scene.GLScene1.Objects;
    viewer->Camera = scene.GLCamera1;
    for (int i = 0; i < 60; ++i) Step();  // a flame in full burn
  }

  void Step() {
    ++frame;
    scene.hff->StructureChanged();
    scene.GLFireFXManager1.DoProgress(1.0 / 60.0);
    scene.DCSelection->Position.x = static_cast<float>(frame % 10);
    scene.txtStats->Text = "Frame " + std::to_string(frame % 1000);
  }

  void Frame() {
    backend->Render(*viewer);
    backend->Present();
    glFinish();
  }
};

void BM_ClearAndPresent(benchmark::State& state) {
  TBenchScene s;
  s.viewer->SceneRoot = nullptr;
  for (auto _ : state) s.Frame();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BattleFrame(benchmark::State& state) {
  TBenchScene s;
  for (auto _ : state) {
    s.Step();
    s.Frame();
  }
  const TRenderStats& stats = s.backend->Renderer()->LastFrameStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["flames"] = stats.flames;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MenuFrame(benchmark::State& state) {
  TBenchScene s;
  s.scene.pLayingCube->Visible = false;
  s.scene.MenuCube->Visible = true;
  s.scene.GLPanel1->SetWidth(static_cast<float>(s.viewer->Width));
  s.scene.GLPanel1->SetHeight(static_cast<float>(s.viewer->Height));
  for (auto _ : state) s.Frame();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pick in the battle after its frame, across a row of the player's sea: the desktop reads the
// depth buffer; the es dialect (a browser's WebGL2) draws the frame's surfaces again at the
// pixel into a depth texture and reads the depth packed into colour.
void BM_Pick(benchmark::State& state, TGLDialect dialect) {
  TBenchScene s;
  s.Step();
  TGLRenderer* renderer = s.backend->Renderer();
  std::unique_ptr<TGLRenderer> own;
  s.backend->Render(*s.viewer);
  if (dialect != TGLDialect::desktop) {
    own = std::make_unique<TGLRenderer>(nullptr, dialect);
    renderer = own.get();
    renderer->Render(s.viewer->DrawData(), s.viewer->Width, s.viewer->Height, 0);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer->PixelToWorld(s.viewer->Width / 4 + i, s.viewer->Height / 2));
    i = (i + 1) % (s.viewer->Width / 2);
  }
}
BENCHMARK_CAPTURE(BM_Pick, desktop, TGLDialect::desktop)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Pick, es, TGLDialect::es)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace vantrel
