// The state right after start-up, the screen layout and the phase before a game starts.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "form_fixture.h"
#include "game/ship_rules.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

TEST(FormStartup, BothSidesStartWithOpenWaterAndFullFleets) {
  TFormHarness h;
  const TForm1& f = *h.form;
  for (int side = 1; side <= 2; ++side) {
    const TPlayerState& p = f.players[side];
    EXPECT_EQ(p.cellsLeft, 21);
    EXPECT_EQ(p.smallToAdd, 5);
    EXPECT_EQ(p.mediumToAdd, 3);
    EXPECT_EQ(p.largeToAdd, 2);
    EXPECT_EQ(p.giganticToAdd, 1);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.shotsFired, 0);
    EXPECT_FALSE(p.rotated);
    EXPECT_FALSE(p.myTurn);
    for (int x = TGrid::kMinX; x <= TGrid::kMaxX; ++x) {
      for (int y = TGrid::kMinY; y <= TGrid::kMaxY; ++y) {
        const bool filled = x >= 0 && x <= 11 && y >= 0 && y <= 11;
        const TColor expected = filled ? clSilver : clBlack;
        ASSERT_EQ(p.board[x][y], expected) << side << ": " << x << "," << y;
        ASSERT_EQ(p.shotMap[x][y], expected) << side << ": " << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(f.gameStarted);
  EXPECT_FALSE(f.playing);
  EXPECT_EQ(f.turnTimer, 2.0f);
  EXPECT_EQ(f.hoverX, 0);
  EXPECT_EQ(f.hoverY, 0);
  EXPECT_FALSE(f.placeSmall || f.placeMedium || f.placeLarge || f.placeGigantic);
  EXPECT_TRUE(f.cad.Enabled());
}

// Each side has a marker for every cell of every ship a fleet could hold: distinct cubes of one
// colour per class, all parked off the sea in the side's group until a ship is placed.
TEST(FormStartup, EverySideHasItsOwnParkedMarkersOfOneColourPerClass) {
  TFormHarness h;
  const TForm1& f = *h.form;
  struct ClassMarkers {
    TShipClass shipClass;
    int ships, cells;
    glm::vec4 colour;
  };
  // Ten small markers (the arrays' size), three medium, and two each of the long classes.
  const ClassMarkers classes[] = {{TShipClass::small, 10, 1, {0.85f, 0.85f, 0.10f, 1}},
                                  {TShipClass::medium, 3, 2, {0, 0.5f, 0, 1}},
                                  {TShipClass::large, 2, 3, {0.6f, 0.196078f, 0.8f, 1}},
                                  {TShipClass::gigantic, 2, 4, {1, 0, 0, 1}}};
  std::set<const TGLCube*> all;
  std::set<std::array<float, 4>> colours;
  for (int side = 1; side <= 2; ++side) {
    const TPlayerState& p = f.players[side];
    const TGLDummyCube* group = side == 1 ? f.playerD : f.enemyD;
    for (const ClassMarkers& c : classes) {
      const glm::vec4 colour = MarkerCube(p, c.shipClass, 1, 1)->Material.Diffuse;
      EXPECT_EQ(colour, c.colour);
      if (side == 1) colours.insert({colour.r, colour.g, colour.b, colour.a});
      for (int n = 1; n <= c.ships; ++n) {
        for (int k = 1; k <= c.cells; ++k) {
          const TGLCube* m = MarkerCube(p, c.shipClass, n, k);
          ASSERT_NE(m, nullptr);
          EXPECT_TRUE(all.insert(m).second) << "shared marker";
          EXPECT_EQ(m->Parent(), group);
          EXPECT_EQ(m->Position, glm::vec3(100, 100, 0));
          EXPECT_EQ(m->Material.Diffuse, colour);
          EXPECT_EQ(glm::vec3(m->CubeWidth, m->CubeHeight, m->CubeDepth), glm::vec3(1, 1, 1));
          EXPECT_TRUE(m->Visible);
        }
      }
    }
    EXPECT_EQ(group->Count(), 30u);
  }
  EXPECT_EQ(all.size(), 60u);
  EXPECT_EQ(colours.size(), 4u);
  // The gigantic ship's markers are red, like its cells.
  EXPECT_EQ(f.players[1].giganticCubes[1][1]->Material.Diffuse, glm::vec4(1, 0, 0, 1));
  int texts = 0;
  for (std::size_t i = 0; i < f.GLScene1.Objects.Count(); ++i) {
    const TGLBaseSceneObject* o = f.GLScene1.Objects.Child(i);
    if (o->Kind() != TObjectKind::spaceText) continue;
    ++texts;
    EXPECT_EQ(static_cast<const TGLSpaceText*>(o)->Text, "1");
    EXPECT_EQ(o->Position, glm::vec3(-1, -10, 0));
  }
  EXPECT_EQ(texts, 2);
}

TEST(FormStartup, SceneStartsOnTheMenu) {
  TFormHarness h;
  const TForm1& f = *h.form;
  EXPECT_TRUE(f.MenuCube->Visible);
  EXPECT_FALSE(f.pLayingCube->Visible);
  EXPECT_TRUE(f.hff->Visible && f.hff2->Visible);
  EXPECT_TRUE(f.placingPanel->Visible);
  EXPECT_FALSE(f.playingPanel->Visible);
  for (const TGLDummyCube* s : {f.sel2, f.sel3, f.sel4}) {
    EXPECT_EQ(s->Position, glm::vec3(0, 100, 0.01f));
  }
  EXPECT_EQ(f.txtInfo->Text, "Place Your Ships!");
  EXPECT_EQ(f.GLSceneViewer.Width, 1024);
  EXPECT_EQ(f.GLSceneViewer.Height, 768);
}

TEST(FormStartup, FramesBeforeTheGameStartsChangeNothing) {
  TFormHarness h;
  for (int i = 0; i < 10; ++i) h.Frame(0.5);
  EXPECT_EQ(h.form->turnTimer, 2.0f);
  EXPECT_FALSE(h.form->pLayingCube->Visible);
  EXPECT_TRUE(h.form->MenuCube->Visible);
  EXPECT_FALSE(h.form->players[1].myTurn);
}

// Figures worked by hand: every size and offset of the controls is s times its size at scale 1
// (buttons 150 x 50, the bottom panel 105 high, the Ok button 200 x 50 and 10 below the panel's
// top, txtInfo 200 left of the middle and 10 down, txtStats at (10, 0), the board 50 x 50).
struct LayoutCase {
  const char* name;
  int w, h;
  float scale;
  float buttonsLeft, newGameTop, scoresTop, exitTop, bottomTop, infoX, okLeft;
  glm::vec2 button;
  float panelHeight;
  glm::vec2 ok;
  float okTop, infoY, statsX, board;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class FormLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FormLayout, PlacesControlsFromTheViewerSizeAndTheScale) {
  const LayoutCase c = GetParam();
  TFormHarness h(c.w, c.h, TUiScale(c.scale));
  const TForm1& f = *h.form;
  EXPECT_EQ(f.GLPanel1->Width(), static_cast<float>(c.w));
  EXPECT_EQ(f.GLPanel1->Height(), static_cast<float>(c.h));
  EXPECT_EQ(f.GLPanel1->Left(), 0.0f);
  EXPECT_EQ(f.GLPanel1->Top(), 0.0f);
  for (const TGLButton* b : {f.NewGame, f.Scores, f.Exit}) {
    EXPECT_EQ(b->Left(), c.buttonsLeft);
    EXPECT_EQ(glm::vec2(b->Width(), b->Height()), c.button);
  }
  EXPECT_EQ(f.NewGame->Top(), c.newGameTop);
  EXPECT_EQ(f.Scores->Top(), c.scoresTop);
  EXPECT_EQ(f.Exit->Top(), c.exitTop);
  for (const TGLPanel* p : {f.nmDn, f.placingPanel, f.playingPanel}) {
    EXPECT_EQ(p->Top(), c.bottomTop);
    EXPECT_EQ(p->Left(), 0.0f);
    EXPECT_EQ(p->Width(), static_cast<float>(c.w));
    EXPECT_EQ(p->Height(), c.panelHeight);
  }
  EXPECT_EQ(f.txtInfo->Position.x, c.infoX);
  EXPECT_EQ(f.txtInfo->Position.y, c.infoY);
  for (const TGLButton* b : {f.btnOkPlacing, f.bonus1, f.bonus2, f.bonus3}) {
    EXPECT_EQ(glm::vec2(b->Width(), b->Height()), c.ok);
  }
  EXPECT_EQ(f.btnOkPlacing->Left(), c.okLeft);
  EXPECT_EQ(f.btnOkPlacing->Top(), c.okTop);
  EXPECT_EQ(f.txtStats->Position, glm::vec3(c.statsX, 0, 0));
  EXPECT_EQ(f.ScoreBoard->Left(), 0.0f);
  EXPECT_EQ(f.ScoreBoard->Top(), 0.0f);
  EXPECT_EQ(glm::vec2(f.ScoreBoard->Width(), f.ScoreBoard->Height()), glm::vec2(c.board));
}

// One row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, FormLayout,
    ::testing::Values(
        //         name              w     h     s     left    newGame scores  exit    bottom   infoX   okLeft  button      panel   ok          okTop    infoY statsX board
        LayoutCase{"s1_1024x768",    1024, 768,  1,    384,    309,    384,    459,    663,     312,    412,    {150, 50},  105,    {200, 50},  673,     10,   10,    50},
        LayoutCase{"s1_1920x1080",   1920, 1080, 1,    540,    465,    540,    615,    975,     760,    860,    {150, 50},  105,    {200, 50},  985,     10,   10,    50},
        LayoutCase{"s1_1025x1025",   1025, 1025, 1,    512.5f, 437.5f, 512.5f, 587.5f, 920,     312.5f, 412.5f, {150, 50},  105,    {200, 50},  930,     10,   10,    50},
        LayoutCase{"s2_3840x2160",   3840, 2160, 2,    1080,   930,    1080,   1230,   1950,    1520,   1720,   {300, 100}, 210,    {400, 100}, 1970,    20,   20,    100},
        LayoutCase{"s2_1025x1025",   1025, 1025, 2,    512.5f, 362.5f, 512.5f, 662.5f, 815,     112.5f, 312.5f, {300, 100}, 210,    {400, 100}, 835,     20,   20,    100},
        LayoutCase{"s1_5_2560x1441", 2560, 1441, 1.5f, 720.5f, 608,    720.5f, 833,    1283.5f, 980,    1130,   {225, 75},  157.5f, {300, 75},  1298.5f, 15,   15,    75}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });
// clang-format on

// The game-over text stands 200 pixels left of the middle at scale 1, twice as far at scale 2,
// and half-way down at every scale.
TEST(FormLayoutRule, TheGameOverTextMovesByTheScaledOffset) {
  const struct {
    float scale;
    glm::vec2 want;
  } cases[] = {{1, {1720, 1080}}, {2, {1520, 1080}}};
  for (const auto& c : cases) {
    TFormHarness h(3840, 2160, TUiScale(c.scale));
    TForm1& f = *h.form;
    h.PlaceFleetAndStartBattle();
    f.players[1].cellsLeft = 0;
    h.Frame();
    EXPECT_EQ(glm::vec2(f.txtInfo->Position), c.want) << "scale " << c.scale;
  }
}

TEST(FormLayoutRule, ResizeWhileTheClockIsOffChangesNothingAndRepeatsAreStable) {
  TFormHarness h;
  TForm1& f = *h.form;
  f.GLSceneViewer.Width = 800;
  f.cad.SetEnabled(false);
  f.FormResize();
  EXPECT_EQ(f.GLPanel1->Width(), 1024.0f);
  f.cad.SetEnabled(true);
  f.FormResize();
  f.FormResize();
  EXPECT_EQ(f.GLPanel1->Width(), 800.0f);
  EXPECT_EQ(f.txtInfo->Position.x, 200.0f);
}

// A window resized while the game runs, through the viewer's OnResize, is laid out exactly as a
// form that started at that size.
TEST(FormLayoutRule, AWindowResizedWhilePlayingIsLaidOutAsAtStartUp) {
  const struct { int w, h; } sizes[] = {{800, 600}, {1920, 1080}, {1025, 1025}, {1024, 768}};
  TFormHarness resized(1024, 768);
  TForm1& r = *resized.form;
  r.NewGameMouseUp(r.NewGame, TMouseButton::mbLeft, 0, 0, 0);
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
    r.GLSceneViewer.Width = size.w;
    r.GLSceneViewer.Height = size.h;
    ASSERT_TRUE(r.GLSceneViewer.OnResize);
    r.GLSceneViewer.OnResize();
    TFormHarness started(size.w, size.h);
    const TForm1& s = *started.form;
    EXPECT_EQ(r.GLPanel1->Width(), s.GLPanel1->Width());
    EXPECT_EQ(r.GLPanel1->Height(), s.GLPanel1->Height());
    for (auto [a, b] : {std::pair{r.NewGame, s.NewGame}, std::pair{r.Scores, s.Scores},
                        std::pair{r.Exit, s.Exit}, std::pair{r.btnOkPlacing, s.btnOkPlacing}}) {
      EXPECT_EQ(a->Left(), b->Left());
      EXPECT_EQ(a->Top(), b->Top());
    }
    for (auto [a, b] : {std::pair{r.nmDn, s.nmDn}, std::pair{r.placingPanel, s.placingPanel},
                        std::pair{r.playingPanel, s.playingPanel}}) {
      EXPECT_EQ(a->Top(), b->Top());
      EXPECT_EQ(a->Width(), b->Width());
    }
    EXPECT_EQ(r.txtInfo->Position, s.txtInfo->Position);
  }
}

}  // namespace
}  // namespace vantrel
