// Start-up of the main form: scene, handlers, both sides' state and the marker cubes.
#include <optional>

#include "app/main_form.h"
#include "base/startup_trace.h"
#include "scene/screen_layout.h"

namespace vantrel {

namespace {
constexpr glm::vec4 kSmallColor{0.85f, 0.85f, 0.10f, 1.0f};
constexpr glm::vec4 kMediumColor{0.0f, 0.5f, 0.0f, 1.0f};
constexpr glm::vec4 kLargeColor{0.6f, 0.196078f, 0.8f, 1.0f};
constexpr glm::vec4 kGiganticColor{1.0f, 0.0f, 0.0f, 1.0f};
// Room for the longest text a frame or a shot writes (a turn text with a far-off hover cell is
// about 100 characters), so that rewriting them during play never asks for memory.
constexpr std::size_t kTextRoom = 256;
}  // namespace

TForm1::TForm1(TFormEnvironment env)
    : GLSceneViewer(*env.frameClock, std::move(env.viewerBackend)),
      cad(*env.frameClock, *env.errors),
      timeOfDay_(*env.timeOfDay),
      errors_(*env.errors),
      scoreStore_(*env.scoreStore),
      scoreFolder_(std::move(env.scoreFolder)) {
  StartupMark("form begins");
  BuildFormScene(*this, env.uiScale, env.fontAtlases);
  StartupMark("scene built");
  statsText_.reserve(kTextRoom);
  txtStats->Text.reserve(kTextRoom);
  txtInfo->Text.reserve(kTextRoom);
  ReportSceneErrorsTo(*this, errors_);
  GLSceneViewer.SceneRoot = &GLScene1.Objects;
  GLSceneViewer.Camera = GLCamera1;
  BindHandlers();
  // Where frames are drawn, the skin and the fonts are read beside FormCreate, and are ready
  // before the first frame.
  std::optional<TSceneResourceLoading> resources;
  if (GLSceneViewer.Backend() != nullptr && GLSceneViewer.Backend()->DrawsFrames()) {
    resources.emplace(*this, env.scenePictures, env.scenePicturesLater);
  }
  FormCreate();
  StartupMark("FormCreate done");
  if (resources) resources->Finish();
  StartupMark("resources joined");
  // The maximised form takes its size once it is shown.
  FormResize();
}

TForm1::~TForm1() {
  GLSceneViewer.Active(false);
}

void TForm1::BindHandlers() {
  GLSceneViewer.OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
    GLSceneViewerMouseDown(b, s, x, y);
  };
  GLSceneViewer.OnMouseMove = [this](TShiftState s, int x, int y) {
    GLSceneViewerMouseMove(s, x, y);
  };
  GLSceneViewer.OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
    GLSceneViewerMouseUp(b, s, x, y);
  };
  GLSceneViewer.OnKeyDown = [this](int key, TShiftState s, bool repeat) {
    GLSceneViewerKeyDown(key, s, repeat);
  };
  GLSceneViewer.OnKeyUp = [this](int key, TShiftState s) { GLSceneViewerKeyUp(key, s); };
  // Closing the window from outside ends the program like Escape does.
  GLSceneViewer.OnCloseRequest = [this] { GLSceneViewerKeyUp(vkEscape, 0); };
  // A window resized by the player is laid out as start-up lays out the screen: the camera
  // takes the viewer's new size on the next frame, and picking follows the frame drawn.
  GLSceneViewer.OnResize = [this] { FormResize(); };

  cad.OnProgress = [this](double dt, double t) { cadProgress(dt, t); };
  cad.Subscribers.push_back([this](double dt) { GLFireFXManager1.DoProgress(dt); });

  hff->OnGetHeight = [this](float x, float y, float& z, glm::vec4& c, TTexPoint& t) {
    hffGetHeight(x, y, z, c, t);
  };
  hff2->OnGetHeight = [this](float x, float y, float& z, glm::vec4& c, TTexPoint& t) {
    hff2GetHeight(x, y, z, c, t);
  };

  // The controls' handlers all take (sender, button, shift, x, y).
  auto bind = [this](auto handler) {
    return [this, handler](TGLBaseSceneObject* sender, TMouseButton b, TShiftState s, int x,
                           int y) { (this->*handler)(sender, b, s, x, y); };
  };
  NewGame->OnMouseUp = bind(&TForm1::NewGameMouseUp);
  Scores->OnMouseUp = bind(&TForm1::ScoresMouseUp);
  Exit->OnMouseUp = bind(&TForm1::ExitMouseUp);
  ScoreBoard->OnMouseUp = bind(&TForm1::ScoreBoardMouseUp);
  for (TGLButton* b : {bonus1, bonus2, bonus3}) b->OnMouseUp = bind(&TForm1::btnOkPlacingMouseUp);
}

void TForm1::FormCreate() {
  gameStarted = false;
  GLSceneViewer.UseCurrentResolution();
  GLSceneViewer.Active(true);
  turnTimer = 2.0f;
  // No frame may see a half-built state.
  cad.SetEnabled(false);
  for (int side = 1; side <= 2; ++side) {
    ResetPlayerForNewGame(players[side]);
    auto* text = GLScene1.Objects.AddNewChild<TGLSpaceText>();
    text->Text = "1";
    text->Position = {-1.0f, -10.0f, 0.0f};
    CreateMarkerCubes(side);
  }
  // Already on: taking the resolution again reopens the window at the same size.
  GLSceneViewer.UseCurrentResolution();
  GLSceneViewer.Active(true);
  cad.SetEnabled(true);
}

void TForm1::CreateMarkerCubes(int side) {
  TPlayerState& p = players[side];
  TGLDummyCube* group = side == 1 ? playerD : enemyD;
  auto make = [&](const glm::vec4& color) {
    auto* cube = GLScene1.Objects.AddNewChild<TGLCube>();
    cube->Material.Diffuse = color;
    cube->Position.x = 100.0f;
    cube->Position.y = 100.0f;
    cube->CubeDepth = cube->CubeHeight = cube->CubeWidth = 1.0f;
    cube->MoveTo(group);
    return cube;
  };
  for (int n = 1; n <= 10; ++n) p.smallCubes[n] = make(kSmallColor);
  for (int n = 1; n <= 3; ++n)
    for (int k = 1; k <= 2; ++k) p.mediumCubes[n][k] = make(kMediumColor);
  for (int n = 1; n <= 2; ++n)
    for (int k = 1; k <= 3; ++k) p.largeCubes[n][k] = make(kLargeColor);
  for (int n = 1; n <= 2; ++n)
    for (int k = 1; k <= 4; ++k) p.giganticCubes[n][k] = make(kGiganticColor);
}

void TForm1::FormResize() {
  // Resizes during start-up, while the frame clock is off, are ignored.
  if (!cad.Enabled()) return;
  LayOutControls(*this, static_cast<float>(GLSceneViewer.Width),
                 static_cast<float>(GLSceneViewer.Height));
}

}  // namespace vantrel
