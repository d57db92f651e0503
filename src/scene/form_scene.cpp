// Builds the form's scene tree: menu, play area, seas, markers' groups, outlines, panels, texts.
#include "scene/form_scene.h"

#include <array>
#include <system_error>

#include "base/error_report.h"
#include "base/program_paths.h"
#include "base/startup_trace.h"
#include "scene/textures.h"

namespace vantrel {
namespace {

// Fills a TFormScene in two stages. The first builds the tree from parent to child and stores a
// raw pointer to each named object; fonts come before the controls that point at them, and the
// player's sea before the camera and the fire that refer to its children. The second reads the
// skin, puts on the pictures and loads the fonts, either directly or on a thread that works on the
// same scene. In the threaded case error reports are kept aside until the owner joins the thread
// and passes them on.
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// A Y in cells far past the grid, which ends at 10.5, so an outline put there is off the sea.
constexpr float kOffSea = 100.0f;

// The sea surfaces' own frame: one unit per cell, lying flat at the world origin.
void SetSeaFrame(TGLBaseSceneObject& o) {
  // Cell Y runs towards world -Z and heights towards +Y. At 0.6 units a cell, cell (5, 5) lies at
  // world (3, 0, -3).
  o.Direction = {0.0f, 1.0f, 0.0f};
  o.Up = {0.0f, 0.0f, -1.0f};
  o.Scale = {0.6f, 0.6f, 0.5f};
}

TGLHeightField* AddSea(TGLBaseSceneObject& parent, const char* name) {
  auto* sea = parent.AddNewChild<TGLHeightField>(name);
  SetSeaFrame(*sea);
  // Both axes span 14 cells in steps of 0.2, five to a cell. Centres lie on whole numbers, so the
  // last ring cell, 11, ends at 11.5, just where the Y range stops.
  sea->XSamplingScale = {-1.5f, 12.5f, 0.2f, 0.0f};
  sea->YSamplingScale = {-2.5f, 11.5f, 0.2f, 0.0f};
  sea->TwoSided = true;
  sea->Material.Diffuse = {0.752941f, 0.752941f, 0.752941f, 1.0f};
  return sea;
}

// A closed unit square with a small white cube on each node.
TGLLines* AddCellOutline(TGLBaseSceneObject& parent, const char* name) {
  auto* lines = parent.AddNewChild<TGLLines>(name);
  // The first corner is repeated to close the line. The square starts at its own origin rather
  // than being centred on it, which is why the groups above it are shifted by half a cell.
  lines->Nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  lines->LineColor = kBlack;
  lines->LineWidth = 6.0f;
  lines->AntiAliased = true;
  lines->NodeSize = 0.15f;
  lines->NodeColor = {1.0f, 1.0f, 1.0f, 1.0f};
  return lines;
}

// The position is in the parent's frame, so below a sea it counts in cells, not world units.
TGLDummyCube* AddDummy(TGLBaseSceneObject& parent, const char* name, glm::vec3 position = {}) {
  auto* d = parent.AddNewChild<TGLDummyCube>(name);
  d->Position = position;
  return d;
}

// Position and size are given at scale 1 and placed at the skin's scale.
template <class TControl>
TControl* AddControl(TGLBaseSceneObject& parent, const char* name, glm::vec2 position,
                     glm::vec2 size, TGLGuiLayout& gui, const char* skin) {
  auto* c = parent.AddNewChild<TControl>(name);
  c->Position = {gui.Scale.Px(position.x), gui.Scale.Px(position.y), 0.0f};
  c->SetWidth(gui.Scale.Px(size.x));
  c->SetHeight(gui.Scale.Px(size.y));
  // The control keeps the layout's address, so the scene that holds the layout must stay in place
  // as long as its controls are used.
  c->GuiLayout = &gui;
  c->GuiLayoutName = skin;
  c->RedrawAtOnce = false;
  return c;
}

TGLButton* AddButton(TGLBaseSceneObject& parent, const char* name, glm::vec2 size,
                     TGLGuiLayout& gui, TGLWindowsBitmapFont* font, const char* caption) {
  // Every button starts at its parent's corner; only its size is chosen here.
  auto* b = AddControl<TGLButton>(parent, name, {0.0f, 0.0f}, size, gui, "button_up");
  b->GuiLayoutNamePressed = "button_down";
  b->BitmapFont = font;
  b->Caption = caption;
  b->DefaultColor = kBlack;
  b->FocusedColor = kBlack;
  b->Group = -1;
  b->AllowUp = false;
  return b;
}

void BuildMenu(TFormScene& s) {
  TGLDummyCube& root = s.GLScene1.Objects;
  // The menu hangs from the root beside pLayingCube, not below it, so either can be hidden without
  // the other.
  s.MenuCube = AddDummy(root, "MenuCube");
  s.GLPanel1 = AddControl<TGLPanel>(*s.MenuCube, "GLPanel1", {0, 0}, {50, 50}, s.Gui, "panel");
  TGLWindowsBitmapFont* font = s.GLWindowsBitmapFont1.get();
  s.NewGame = AddButton(*s.GLPanel1, "NewGame", {150, 50}, s.Gui, font, "Start New Game");
  s.Scores = AddButton(*s.GLPanel1, "Scores", {150, 50}, s.Gui, font, "Scores");
  s.Exit = AddButton(*s.GLPanel1, "Exit", {150, 50}, s.Gui, font, "Exit");
  s.ScoreBoard = AddControl<TGLLabel>(*s.GLPanel1, "ScoreBoard", {0, 0}, {50, 50}, s.Gui, "");
  s.ScoreBoard->BitmapFont = s.CaptionFont1.get();
  s.ScoreBoard->DefaultColor = kBlack;
}

void BuildPlayerSea(TFormScene& s) {
  s.hff = AddSea(*s.pLayingCube, "hff");
  s.dc = AddDummy(*s.hff, "dc", {5, 5, 0});
  s.playerD = AddDummy(*s.hff, "playerD");
  s.playerD->Up = {1, 0, 0};
  // The half-cell shift sits in this object's own position, so whoever moves it must include it:
  // (0.5, 0.5) frames cell (1, 1).
  s.bmPlaySel = AddDummy(*s.hff, "bmPlaySel", {-0.5f, 0.5f, 0});
  s.bmPlaySel->Visible = false;
  s.GLDummyCube4 = AddDummy(*s.bmPlaySel, "GLDummyCube4");
  s.GLLines6 = AddCellOutline(*s.GLDummyCube4, "GLLines6");

  s.Grid = AddDummy(*s.hff, "Grid");
  s.GLXYZGrid = s.Grid->AddNewChild<TGLXYZGrid>("GLXYZGrid");
  // Lines at 0.5, 1.5 and so on to 10.5 fall between the centres and enclose cells 1 to 10,
  // leaving 0 and 11 as the ring. The 0.01 lifts them off the sea's zero plane.
  s.GLXYZGrid->Position = {0.5f, 0.5f, 0.01f};
  s.GLXYZGrid->XSamplingScale = {0.0f, 10.0f, 1.0f, 0.0f};
  s.GLXYZGrid->YSamplingScale = {0.0f, 10.0f, 1.0f, 0.0f};
  s.GLXYZGrid->LineColor = {1.0f, 1.0f, 1.0f, 1.0f};
  s.GLXYZGrid->LineWidth = 1.0f;
  s.GLXYZGrid->AntiAliased = true;
  // Carries the half-cell shift for the four outlines below it, so they move in whole cells:
  // DCSelection at (1, 0) draws from (0.5, 0.5) to (1.5, 1.5), round cell (1, 1).
  s.GLDummyCube1 = AddDummy(*s.Grid, "GLDummyCube1", {-0.5f, 0.5f, 0});
  s.DCSelection = AddDummy(*s.GLDummyCube1, "DCSelection");
  s.GLLines1 = AddCellOutline(*s.DCSelection, "GLLines1");
  // These three start off the sea, while DCSelection starts at the group's origin.
  s.sel2 = AddDummy(*s.GLDummyCube1, "sel2", {0, kOffSea, 0.01f});
  s.GLLines2 = AddCellOutline(*s.sel2, "GLLines2");
  s.sel3 = AddDummy(*s.GLDummyCube1, "sel3", {0, kOffSea, 0.01f});
  s.GLLines3 = AddCellOutline(*s.sel3, "GLLines3");
  s.sel4 = AddDummy(*s.GLDummyCube1, "sel4", {0, kOffSea, 0.01f});
  s.GLLines4 = AddCellOutline(*s.sel4, "GLLines4");

  s.cubb = s.hff->AddNewChild<TGLCube>("cubb");
  s.cubb->CubeWidth = s.cubb->CubeHeight = s.cubb->CubeDepth = 0.1f;
  s.cubb->Up = {1, 0, 0};
  s.cubb->FireFX = &s.GLFireFXManager1;
}

void BuildComputerSea(TFormScene& s) {
  // Has the same parent and frame as the player's sea and so coincides with it; neither is hidden
  // here.
  s.hff2 = AddSea(*s.pLayingCube, "hff2");
  s.GLDummyCube2 = AddDummy(*s.hff2, "GLDummyCube2", {5, 5, 0});
  // Here the parent holds the half-cell shift, so bmEnSel moves in whole cells, unlike bmPlaySel.
  s.esnsEl = AddDummy(*s.hff2, "esnsEl", {-0.5f, 0.5f, 0});
  s.bmEnSel = AddDummy(*s.esnsEl, "bmEnSel");
  s.bmEnSel->Visible = false;
  s.GLLines5 = AddCellOutline(*s.bmEnSel, "GLLines5");
  s.enemyD = AddDummy(*s.hff2, "enemyD");
  s.enemyD->Up = {1, 0, 0};
}

void BuildBottomPanel(TFormScene& s) {
  s.nmDn = AddControl<TGLPanel>(*s.pLayingCube, "nmDn", {0, 410}, {640, 105}, s.Gui, "panel");
  s.txtInfo = s.nmDn->AddNewChild<TGLHUDText>("txtInfo");
  // Texts are not made by AddControl, so their positions are scaled here by hand.
  s.txtInfo->Position = {s.UiScale().Px(350), s.UiScale().Px(10), 0};
  s.txtInfo->BitmapFont = s.cf2.get();
  s.txtInfo->Text = "Place Your Ships!";
  s.txtInfo->ModulateColor = {1, 0, 0, 1};
  s.txtStats = s.nmDn->AddNewChild<TGLHUDText>("txtStats");
  s.txtStats->Position = {s.UiScale().Px(10), s.UiScale().Px(0), 0};
  s.txtStats->BitmapFont = s.WinFont2.get();
  s.txtStats->Text = "Place your Ships!";
  s.txtStats->ModulateColor = {0.439216f, 0.858824f, 0.576471f, 1};
  s.placingPanel = AddControl<TGLPanel>(*s.nmDn, "placingPanel", {0, 0}, {50, 50}, s.Gui, "panel");
  s.playingPanel = AddControl<TGLPanel>(*s.nmDn, "playingPanel", {0, 0}, {50, 50}, s.Gui, "panel");
  s.playingPanel->Visible = false;
  TGLWindowsBitmapFont* font = s.CaptionFont1.get();
  // Each name is paired with the address of its scene member, through which the loop stores the
  // new button. The four share one place, size and caption and start hidden.
  for (auto [name, slot] :
       {std::pair{"btnOkPlacing", &s.btnOkPlacing}, std::pair{"bonus1", &s.bonus1},
        std::pair{"bonus2", &s.bonus2}, std::pair{"bonus3", &s.bonus3}}) {
    *slot = AddButton(*s.playingPanel, name, {200, 50}, s.Gui, font, "Ok");
    (*slot)->Visible = false;
  }
}

void BuildPlayArea(TFormScene& s) {
  s.pLayingCube = AddDummy(s.GLScene1.Objects, "pLayingCube");
  // Hiding the group's root hides the seas, the stone and the bottom panel with it.
  s.pLayingCube->Visible = false;

  s.Floor = s.pLayingCube->AddNewChild<TGLCube>("Floor");
  s.Floor->CubeWidth = 100.0f;
  s.Floor->CubeHeight = 1.0f;
  s.Floor->CubeDepth = 100.0f;
  // Puts the floor's top at -0.9 + 0.5 = -0.4, below the seas at height 0.
  s.Floor->Position = {0, -0.9f, 0};
  s.Floor->Material.Diffuse = {0.576471f, 0.858824f, 0.439216f, 1};

  s.GLCube3 = s.pLayingCube->AddNewChild<TGLCube>("GLCube3");
  s.GLCube3->CubeWidth = 10.0f;
  s.GLCube3->CubeHeight = 1.0f;
  s.GLCube3->CubeDepth = 1.0f;
  // Centred on the seas' middle, x = 3. Its near face is at z = -7, just past the sea's edge at
  // 11.5 * 0.6 = 6.9 units.
  s.GLCube3->Position = {3, -0.3f, -7.5f};
  s.GLCube3->Material.Diffuse = {0.36f, 0.25f, 0.2f, 1};

  s.weapon = s.GLCube3->AddNewChild<TGLFrustrum>("weapon");
  // Half the stone's height, which puts the weapon's origin on the stone's top face.
  s.weapon->Position = {0, 0.5f, 0};
  s.weapon->BaseWidth = 2.0f;
  s.weapon->BaseDepth = 1.0f;
  // The sides would meet at height 2 but are cut at 0.5, so the top keeps 1 - 0.5 / 2 = 0.75 of
  // the base: 1.5 by 0.75.
  s.weapon->ApexHeight = 2.0f;
  s.weapon->Height = 0.5f;
  s.weapon->Material.Diffuse = {0.196078f, 0.196078f, 0.8f, 1};

  BuildPlayerSea(s);
  BuildComputerSea(s);

  s.GLLightSource1 = s.pLayingCube->AddNewChild<TGLLightSource>("GLLightSource1");
  s.GLLightSource1->Position = {7, 15, 5};
  // In OpenGL a cut-off of 180 means no cone: the light shines all round. The attenuation of 1, 0,
  // 0 below keeps its strength the same at any distance.
  s.GLLightSource1->SpotCutOff = 180.0f;
  s.GLLightSource1->Ambient = {0.15f, 0.15f, 0.15f, 1};
  s.GLLightSource1->Diffuse = {0.85f, 0.85f, 0.85f, 1};
  s.GLLightSource1->Specular = {0, 0, 0, 1};
  s.GLLightSource1->ConstAttenuation = 1.0f;
  s.GLLightSource1->LinearAttenuation = 0.0f;
  s.GLLightSource1->QuadraticAttenuation = 0.0f;

  BuildBottomPanel(s);
  s.GLParticleFXRenderer1 =
      s.pLayingCube->AddNewChild<TGLParticleFXRenderer>("GLParticleFXRenderer1");
}

void SetUpFireEffect(TFormScene& s) {
  TGLFireFXManager& f = s.GLFireFXManager1;
  // The other half of the link made in BuildPlayerSea, where cubb points at this manager; cubb
  // must exist by now.
  f.Reference = s.cubb;
  f.MaxParticles = 2560;
  f.ParticleSize = 0.4f;
  f.InnerColor = {0.0f, 0.305882f, 0.596078f, 1.0f};
  f.OuterColor = {0.0f, 0.0f, 0.0f, 1.0f};
  f.FireDensity = 1.0f;
  f.FireEvaporation = 0.86f;
  f.ParticleLife = 1.0f;
  f.FireRadius = 0.05f;
  f.ParticleInterval = 0.001f;
  f.UseInterval = true;
  f.Disabled = false;
  f.Paused = false;
  f.FireDir = {0.0f, 0.5f, 0.0f};
  f.InitialDir = {0.0f, 1.0f, 0.0f};
}

}  // namespace

// Expects a fresh scene: a second call would add a second tree and free the fonts that the first
// one's controls point at.
void BuildFormScene(TFormScene& s, TUiScale scale, const TFontAtlasFolders& fontAtlases) {
  // Must come first, as the controls and texts below read their scale from the skin.
  s.Gui.Scale = scale;
  std::unique_ptr<TGLWindowsBitmapFont>* const fonts[] = {&s.GLWindowsBitmapFont1, &s.CaptionFont1,
                                                          &s.cf2, &s.WinFont2, &s.WinFont};
  // Checks only the number of fonts; their order must be kept equal to that of kFormFonts by hand.
  static_assert(std::size(fonts) == std::size(kFormFonts));
  for (std::size_t i = 0; i < std::size(fonts); ++i) {
    const TFormFont& f = kFormFonts[i];
    *fonts[i] = std::make_unique<TGLWindowsBitmapFont>(f.face, scale.FontPx(f.charHeight), f.bold);
    (*fonts[i])->SetAtlasFolder(fontAtlases.prebuilt);
    (*fonts[i])->SetAtlasCache(fontAtlases.cache);
  }
  s.Gui.SkinFileName = "data/GUI\\DefaultSkin.bmp";
  s.Gui.ReadsWorkingFolder = RunsBesideItsData("data");
  AddDefaultSkinComponents(s.Gui);

  BuildMenu(s);
  BuildPlayArea(s);

  s.GLCamera1 = s.GLScene1.Objects.AddNewChild<TGLCamera>("GLCamera1");
  s.GLCamera1->Position = {3, 8, 4};
  // dc lies at world (3, 0, -3) and the camera at x = 3, so the view runs straight down the seas'
  // middle line.
  s.GLCamera1->TargetObject = s.dc;
  s.GLCamera1->Up = {0, 1, 0};
  s.GLCamera1->FocalLength = 100.0f;
  s.GLCamera1->DepthOfView = 1000.0f;

  SetUpFireEffect(s);
}

namespace {

// The fonts must have been made by BuildFormScene, since callers use these pointers without a
// check.
std::array<TGLWindowsBitmapFont*, 5> Fonts(TFormScene& s) {
  return {s.GLWindowsBitmapFont1.get(), s.CaptionFont1.get(), s.cf2.get(), s.WinFont2.get(),
          s.WinFont.get()};
}

}  // namespace

// Call it before a TSceneResourceLoading is made: that object notes the reports set at the time,
// and its Finish puts those back.
void ReportSceneErrorsTo(TFormScene& s, IErrorReport& errors) {
  s.Gui.ErrorReport = &errors;
  for (TGLWindowsBitmapFont* font : Fonts(s)) font->ErrorReport = &errors;
}

void TakeScenePictures(TFormScene& s, const TScenePictures& pictures) {
  s.Floor->Material.Texture = pictures.woodGrain;
  s.GLCube3->Material.Texture = pictures.granite;
  s.weapon->Material.Texture = pictures.rivetedPlate;
}

void LoadSceneResources(TFormScene& s, std::shared_future<TScenePictures> pictures,
                        bool picturesLater) {
  StartupMark("resources begin");
  // Called for its effect alone: the skin is read now instead of at first use.
  s.Gui.Skin();
  StartupMark("skin read");
  // get() waits until the future is ready and rethrows what its maker threw. With picturesLater
  // the future is not even waited for.
  if (!picturesLater) TakeScenePictures(s, pictures.valid() ? pictures.get() : MakeScenePictures());
  StartupMark("pictures made");
  // All the fonts share one report: one message box however many faces are missing.
  const std::array<TGLWindowsBitmapFont*, 5> fonts = Fonts(s);
  // The first font's report stands for all of them, as they are set together.
  LoadFonts(fonts,
            fonts[0]->ErrorReport != nullptr ? *fonts[0]->ErrorReport : StandardErrorReport());
  StartupMark("fonts loaded");
}

// The report noted from WinFont stands for all five fonts. The scene must outlive the thread,
// which works on it by reference; the future is copied.
TSceneResourceLoading::TSceneResourceLoading(TFormScene& s,
                                             std::shared_future<TScenePictures> pictures,
                                             bool picturesLater)
    : scene_(s), skinReport_(s.Gui.ErrorReport), fontReport_(s.WinFont->ErrorReport) {
  // The reports are redirected before the thread starts, so it cannot reach the real ones. The
  // fallback without a thread uses the kept ones too, and Finish works alike for both.
  s.Gui.ErrorReport = &skinKept_;
  for (TGLWindowsBitmapFont* font : Fonts(s)) font->ErrorReport = &fontKept_;
  try {
    thread_ = std::thread(
        [&s, pictures, picturesLater] { LoadSceneResources(s, pictures, picturesLater); });
  } catch (const std::system_error&) {
    // No thread to be had (the browser build runs on one): the resources load here and now.
    LoadSceneResources(s, pictures, picturesLater);
  }
}

TSceneResourceLoading::~TSceneResourceLoading() {
  // Destroying a std::thread that is still joinable ends the program. After Finish there is
  // nothing left to join, and kept messages are passed on only there.
  if (thread_.joinable()) thread_.join();
}

void TSceneResourceLoading::Finish() {
  // A second call does nothing, so no message is reported twice.
  if (finished_) return;
  finished_ = true;
  // The kept messages have no lock; they may be read only once the thread has ended.
  if (thread_.joinable()) thread_.join();
  scene_.Gui.ErrorReport = skinReport_;
  for (TGLWindowsBitmapFont* font : Fonts(scene_)) font->ErrorReport = fontReport_;
  // A null report means the standard one, the same rule as in LoadSceneResources.
  const auto pass = [](IErrorReport* to, const TKeptReports& kept) {
    for (const std::string& m : kept.messages)
      (to != nullptr ? *to : StandardErrorReport()).Report(m);
  };
  pass(skinReport_, skinKept_);
  pass(fontReport_, fontKept_);
}

}  // namespace vantrel
