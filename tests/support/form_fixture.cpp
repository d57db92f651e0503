// Headless form harness used by the form's tests.
#include "form_fixture.h"

#include "engine/draw_data.h"
#include "game/random_source.h"
#include "game/shots.h"
#include "scene/cell_pixels.h"

namespace vantrel::test_support {

// Unprojects the pixel at depth 0 and depth 1 and returns the point where the segment between them
// crosses the plane y = 0.
glm::vec3 THeadlessBackend::PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) {
  // A pick forced by the test wins over the geometry, so neither the camera nor the pixel matters
  // then.
  if (forcedPick) return *forcedPick;
  const glm::mat4 proj = viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height);
  const glm::mat4 view = viewer.Camera->ViewMatrix();
  const glm::vec3 a = UnprojectPixel(proj, view, viewer.Width, viewer.Height, x, y, 0.0f);
  const glm::vec3 b = UnprojectPixel(proj, view, viewer.Width, viewer.Height, x, y, 1.0f);
  // With both ends on the same side nothing crosses the plane, so the far end is returned. This
  // also keeps the divisor below from being zero, since equal heights always end here.
  if ((a.y > 0) == (b.y > 0)) return b;
  // With a.y = 10 and b.y = -30, t is 10 / 40 = 0.25, a quarter of the way from a to b.
  const float t = a.y / (a.y - b.y);
  return a + t * (b - a);
}

TFileContents TMemoryScoreStore::ReadWholeFile(const std::string& path) {
  if (failReads) return {TFileStatus::failed, {}};
  const auto it = files.find(path);
  if (it == files.end()) return {TFileStatus::missing, {}};
  return {TFileStatus::ok, it->second};
}

// A forced failure leaves both the stored text and the count untouched, so `replaces` counts
// successful replacements only.
TFileStatus TMemoryScoreStore::ReplaceFile(const std::string& path, std::string_view contents) {
  if (failReplaces) return TFileStatus::failed;
  ++replaces;
  files[path] = std::string(contents);
  return TFileStatus::ok;
}

TFormHarness::TFormHarness(int width, int height, IScoreStore* store, std::string scoreFolder,
                           TUiScale scale) {
  TFormEnvironment env;
  env.uiScale = scale;
  env.frameClock = &clock;
  env.timeOfDay = &timeOfDay;
  env.errors = &errors;
  auto b = std::make_unique<THeadlessBackend>(width, height);
  // The plain pointer has to be taken before the move below empties `b`.
  backend = b.get();
  env.viewerBackend = std::move(b);
  env.scoreStore = store != nullptr ? store : &scores;
  env.scoreFolder = std::move(scoreFolder);
  form = std::make_unique<TForm1>(std::move(env));
}

TFormHarness::~TFormHarness() = default;

// The clock steps first, so that whatever reads it during the render or the cadencer's progress
// sees the new time.
void TFormHarness::Frame(double dt) {
  clock.now += dt;
  form->GLSceneViewer.RenderAndPump();
  form->cad.Progress();
}

void TFormHarness::StartGame() {
  form->NewGameMouseUp(form->NewGame, TMouseButton::mbLeft, 0, 0, 0);
  Frame();
}

void TFormHarness::ClickCell(int X, int Y, TMouseButton button) {
  const glm::ivec2 p = CellPixel(X, Y);
  form->GLSceneViewerMouseMove(0, p.x, p.y);
  form->GLSceneViewerMouseDown(button, 0, p.x, p.y);
  form->GLSceneViewerMouseUp(button, 0, p.x, p.y);
}

void TFormHarness::PressKey(int key, TShiftState shift) {
  form->GLSceneViewerKeyDown(key, shift, false);
  form->GLSceneViewerKeyUp(key, shift);
}

// Eleven clicks in groups of five, three, two and one, with a frame run after each group.
void ClickTestFleet(const std::function<void(int, int)>& clickCell,
                    const std::function<void()>& frame) {
  for (int x : {1, 3, 5, 7, 9}) clickCell(x, 1);
  frame();
  for (int y : {3, 5, 7}) clickCell(1, y);
  frame();
  for (int y : {3, 5}) clickCell(6, y);
  frame();
  clickCell(9, 9);
  frame();
}

void TFormHarness::PlaceFleetAndStartBattle() {
  StartGame();
  ClickTestFleet([this](int X, int Y) { ClickCell(X, Y); }, [this] { Frame(); });
}

std::uint32_t TFormHarness::ReadingForComputerShot(bool hit, std::uint32_t from) const {
  return test_support::ReadingForComputerShot(*form, hit, from);
}

// Tries readings upwards from `from` with no upper end, so the board must still hold an unshot
// cell of the wanted kind.
std::uint32_t ReadingForComputerShot(const TForm1& form, bool hit, std::uint32_t from) {
  const TGrid& board = form.players[1].board;
  for (std::uint32_t ms = from;; ++ms) {
    // A new source for each reading keeps one try from influencing the next.
    TRandomSource random(0);
    const TCell target = ShotCellOfReading(random, ms);
    const TColor cell = board[target.x][target.y];
    if (IsShotCell(cell)) continue;
    // Shot cells are already skipped, so here anything but clSilver counts as a hit.
    if ((cell != clSilver) == hit) return ms;
  }
}

glm::ivec2 CellCentrePixel(const TForm1& form, int X, int Y) {
  return vantrel::CellCentrePixel(form, form.GLSceneViewer.Width, form.GLSceneViewer.Height, X, Y);
}

glm::ivec2 TFormHarness::CellPixel(int X, int Y) const {
  return CellCentrePixel(*form, X, Y);
}

}  // namespace vantrel::test_support
