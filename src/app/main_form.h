// The main form: owns the scene and the game state; its handlers join the two.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/error_report.h"
#include "engine/cadencer.h"
#include "engine/key_codes.h"
#include "engine/viewer.h"
#include "game/game_state.h"
#include "game/random_source.h"
#include "game/time_of_day_clock.h"
#include "scene/form_scene.h"

namespace vantrel {

class IScoreStore;

// What the form needs from outside: time, the error report, the window system (none when
// headless) and where the high-score file lives.
struct TFormEnvironment {
  IMonotonicClock* frameClock = nullptr;
  ITimeOfDayClock* timeOfDay = nullptr;
  IErrorReport* errors = nullptr;
  std::unique_ptr<IViewerBackend> viewerBackend;  // null: no window, no OpenGL
  IScoreStore* scoreStore = nullptr;
  // The folder of the executable, where score.txt lives.
  std::string scoreFolder;
  // The size of the controls and texts on the screen (the desktop's scale).
  TUiScale uiScale;
  // Where the fonts' atlas files are (see BuildFormScene); none: every font is rasterised.
  TFontAtlasFolders fontAtlases;
  // The play area's pictures, when they are being made already (MakeScenePictures); none: they
  // are made with the skin and the fonts.
  std::shared_future<TScenePictures> scenePictures;
  // The pictures are left to the caller, who puts them on with TakeScenePictures: the browser,
  // which has no thread to make them on, makes them once the menu is shown.
  bool scenePicturesLater = false;
};

class TForm1 : public TGameState, public TFormScene {
 public:
  // Loads the scene, binds the handlers, runs FormCreate, then lays the controls out for the
  // viewer's size as the maximised form takes it.
  explicit TForm1(TFormEnvironment env);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  TGLFullScreenViewer GLSceneViewer;
  TGLCadencer cad;

  // Start-up and layout.
  void FormCreate();
  void FormResize();

  // The frame driver.
  void cadProgress(double deltaTime, double newTime);

  // Input.
  void GLSceneViewerMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void GLSceneViewerMouseMove(TShiftState shift, int x, int y);
  void GLSceneViewerMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The keyboard's play: menu focus, the cell cursor, placing, turning and firing.
  void GLSceneViewerKeyDown(int key, TShiftState shift, bool repeat);
  void GLSceneViewerKeyUp(int key, TShiftState shift);
  void FormKeyUp(int key, TShiftState shift);

  // Sea surfaces.
  void hffGetHeight(float x, float y, float& z, glm::vec4& color, TTexPoint& texPoint);
  void hff2GetHeight(float x, float y, float& z, glm::vec4& color, TTexPoint& texPoint);

  // Main menu.
  void NewGameMouseUp(TGLBaseSceneObject* sender, TMouseButton button, TShiftState shift, int x,
                      int y);
  void ScoresMouseUp(TGLBaseSceneObject* sender, TMouseButton button, TShiftState shift, int x,
                     int y);
  void ExitMouseUp(TGLBaseSceneObject* sender, TMouseButton button, TShiftState shift, int x,
                   int y);
  void ScoreBoardMouseUp(TGLBaseSceneObject* sender, TMouseButton button, TShiftState shift, int x,
                         int y);

  // The battle.
  void btnOkPlacingMouseUp(TGLBaseSceneObject* sender, TMouseButton button, TShiftState shift,
                           int x, int y);
  void playerShoot(int X, int Y);

  // The main form has closed (Escape or Exit): the message loop ends.
  bool Closed() const { return closed_; }
  // Exit code once closed.
  int ExitCode() const { return exitCode_; }
  void Close();

 private:
  void BindHandlers();
  void CreateMarkerCubes(int side);
  // Turns a viewer pixel into a cell of the player's sea.
  void PickCell(int x, int y, int& X, int& Y);
  // The game's part of a press on cell (X, Y), after the panels: placement or a shot.
  void PressCell(TMouseButton button, int X, int Y);
  void PlaceShipAt(int X, int Y);
  void TurnShip();
  void PlacementStep();
  // Ends the placement: the computer lays out its fleet and the battle's panel shows.
  void StartBattle();
  void ComputerFires();
  void GameOverStep();

  ITimeOfDayClock& timeOfDay_;
  IErrorReport& errors_;
  IScoreStore& scoreStore_;
  std::string scoreFolder_;
  TRandomSource random_;
  std::string statsText_;
  std::string positionText_;
  bool scoreRecorded_ = false;
  bool closed_ = false;
  int exitCode_ = 0;
};

}  // namespace vantrel
