// The form's scene: every object and non-visual component the form carries, with its settings.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error_report.h"
#include "engine/bitmap_font.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "engine/scene_object.h"
#include "engine/ui_scale.h"
#include "scene/textures.h"

namespace vantrel {

// The root of the scene tree; it owns every object in it.
class TGLScene {
 public:
  TGLScene() : Objects("GLScene1") {}
  TGLDummyCube Objects;
};

// A font the form draws with, its size on an ordinary screen (TUiScale::FontPx gives it at a
// scale).
struct TFormFont {
  const char* face;
  int charHeight;
  bool bold;
};
// The form's fonts, in the order of TFormScene's members: GLWindowsBitmapFont1 (the menu's
// buttons), CaptionFont1 (the score board, the battle's buttons), cf2 (the information text),
// WinFont2 (the statistics) and WinFont.
inline constexpr TFormFont kFormFonts[] = {{"MS Sans Serif", 19, false},
                                           {"MS Sans Serif", 32, true},
                                           {"MS Sans Serif", 32, true},
                                           {"MS Sans Serif", 13, false},
                                           {"MS Sans Serif", 11, false}};

// Named objects of the scene, as the form refers to them. All pointers point into GLScene1's
// tree, which owns the objects; the fonts, skin and fire manager are owned here.
struct TFormScene {
  TGLScene GLScene1;
  // How much larger than on an ordinary screen the controls, texts and fonts are: the skin's
  // scale, kept there alone so that the controls and the texts placed beside them cannot differ.
  TUiScale UiScale() const { return Gui.Scale; }

  // Lettering and skin of the on-screen controls.
  std::unique_ptr<TGLWindowsBitmapFont> GLWindowsBitmapFont1;
  std::unique_ptr<TGLWindowsBitmapFont> CaptionFont1;
  std::unique_ptr<TGLWindowsBitmapFont> cf2;
  std::unique_ptr<TGLWindowsBitmapFont> WinFont2;
  std::unique_ptr<TGLWindowsBitmapFont> WinFont;
  TGLGuiLayout Gui;
  TGLFireFXManager GLFireFXManager1;

  // The main menu.
  TGLDummyCube* MenuCube = nullptr;
  TGLPanel* GLPanel1 = nullptr;
  TGLButton* NewGame = nullptr;
  TGLButton* Scores = nullptr;
  TGLButton* Exit = nullptr;
  TGLLabel* ScoreBoard = nullptr;

  // The game.
  TGLDummyCube* pLayingCube = nullptr;
  TGLCube* Floor = nullptr;
  TGLCube* GLCube3 = nullptr;
  TGLFrustrum* weapon = nullptr;
  TGLHeightField* hff = nullptr;
  TGLDummyCube* dc = nullptr;
  TGLDummyCube* playerD = nullptr;
  TGLDummyCube* bmPlaySel = nullptr;
  TGLDummyCube* GLDummyCube4 = nullptr;
  TGLLines* GLLines6 = nullptr;
  TGLDummyCube* Grid = nullptr;
  TGLXYZGrid* GLXYZGrid = nullptr;
  TGLDummyCube* GLDummyCube1 = nullptr;
  TGLDummyCube* DCSelection = nullptr;
  TGLLines* GLLines1 = nullptr;
  TGLDummyCube* sel2 = nullptr;
  TGLLines* GLLines2 = nullptr;
  TGLDummyCube* sel3 = nullptr;
  TGLLines* GLLines3 = nullptr;
  TGLDummyCube* sel4 = nullptr;
  TGLLines* GLLines4 = nullptr;
  TGLCube* cubb = nullptr;
  TGLHeightField* hff2 = nullptr;
  TGLDummyCube* GLDummyCube2 = nullptr;
  TGLDummyCube* esnsEl = nullptr;
  TGLDummyCube* bmEnSel = nullptr;
  TGLLines* GLLines5 = nullptr;
  TGLDummyCube* enemyD = nullptr;
  TGLLightSource* GLLightSource1 = nullptr;
  TGLPanel* nmDn = nullptr;
  TGLHUDText* txtInfo = nullptr;
  TGLHUDText* txtStats = nullptr;
  TGLPanel* placingPanel = nullptr;
  TGLPanel* playingPanel = nullptr;
  TGLButton* btnOkPlacing = nullptr;
  TGLButton* bonus1 = nullptr;
  TGLButton* bonus2 = nullptr;
  TGLButton* bonus3 = nullptr;
  TGLParticleFXRenderer* GLParticleFXRenderer1 = nullptr;
  TGLCamera* GLCamera1 = nullptr;
};

// Where the form's fonts find their atlas files, each folder unused when empty: `prebuilt`, made
// by tools/make_font_atlases (the browser's fonts), and `cache`, where a font rasterised keeps
// its atlas for the next start (the desktop's). A font found in neither is rasterised.
struct TFontAtlasFolders {
  std::string prebuilt;
  std::string cache;
};

// Builds the whole tree with its settings, the controls, texts and fonts at `scale`, the fonts
// reading their atlases from `fontAtlases`. Handlers are bound afterwards by the form.
void BuildFormScene(TFormScene& scene, TUiScale scale = {},
                    const TFontAtlasFolders& fontAtlases = {});

// Reads the skin picture, makes the pictures of the floor, the stone and the weapon, and
// rasterises every font now, with the font libraries loaded once for all of them and let go of
// afterwards, so that no frame has to and a picture that cannot be read is reported before the
// first frame (see ReportSceneErrorsTo). Without it (a form that draws no frames) those objects
// have no pictures. The three pictures are taken from `pictures` where it holds a future of them
// (made beside other start-up work), and made here otherwise; with `picturesLater` they are left
// to the caller, who puts them on with TakeScenePictures.
void LoadSceneResources(TFormScene& scene, std::shared_future<TScenePictures> pictures = {},
                        bool picturesLater = false);

// Puts the play area's pictures on the floor, the stone and the weapon.
void TakeScenePictures(TFormScene& scene, const TScenePictures& pictures);

// The skin picture and the fonts report what cannot be loaded here.
void ReportSceneErrorsTo(TFormScene& scene, IErrorReport& errors);

// LoadSceneResources on a thread of its own, beside the rest of the form's start-up. (The game
// opens its window before the form, to learn the desktop's scale that the fonts' sizes need, so
// today the thread overlaps only FormCreate.) Where no thread can be started, as in the browser
// build, the resources load in the constructor.
// Nothing may touch the skin or the fonts until Finish, which waits for the thread and then
// passes what could not be loaded to the reports ReportSceneErrorsTo set, on the calling thread.
class TSceneResourceLoading {
 public:
  explicit TSceneResourceLoading(TFormScene& scene,
                                 std::shared_future<TScenePictures> pictures = {},
                                 bool picturesLater = false);
  ~TSceneResourceLoading();
  TSceneResourceLoading(const TSceneResourceLoading&) = delete;
  TSceneResourceLoading& operator=(const TSceneResourceLoading&) = delete;

  void Finish();

 private:
  // Keeps the thread's reports until they can be made on the calling thread.
  class TKeptReports final : public IErrorReport {
   public:
    void Report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
  };

  TFormScene& scene_;
  IErrorReport* skinReport_;
  IErrorReport* fontReport_;
  TKeptReports skinKept_;
  TKeptReports fontKept_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace vantrel
