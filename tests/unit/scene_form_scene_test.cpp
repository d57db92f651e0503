// The form's scene against fixed figures: where cells fall on the screen, where the grid and the
// outlines lie, the seas' border, the light, the lettering and the flame's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::CellCentrePixel;
using test_support::TFormHarness;

glm::vec3 WorldOf(const TGLBaseSceneObject& o, glm::vec3 local) {
  return glm::vec3(o.AbsoluteMatrix() * glm::vec4(local, 1.0f));
}

void ExpectNear(glm::vec3 got, glm::vec3 expected, const char* what) {
  EXPECT_NEAR(got.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, expected.z, 1e-4f) << what;
}

TEST(SceneSettings, CellCentresFallOnFixedPixels) {
  struct Case {
    int w, h, x, y;
    glm::ivec2 pixel;
  };
  const Case cases[] = {
      {1024, 768, 5, 5, {512, 384}},   {1024, 768, 1, 1, {311, 534}},
      {1024, 768, 10, 10, {691, 248}}, {1920, 1080, 5, 5, {960, 540}},
      {1920, 1080, 1, 1, {759, 690}},  {1920, 1080, 10, 10, {1139, 404}},
  };
  for (const Case& c : cases) {
    TFormHarness h(c.w, c.h);
    const glm::ivec2 p = CellCentrePixel(*h.form, c.x, c.y);
    EXPECT_LE(std::abs(p.x - c.pixel.x), 1) << c.w << " " << c.x << "," << c.y << ": " << p.x;
    EXPECT_LE(std::abs(p.y - c.pixel.y), 1) << c.w << " " << c.x << "," << c.y << ": " << p.y;
    // And the pick at that pixel names the cell.
    h.form->GLSceneViewerMouseMove(0, c.pixel.x, c.pixel.y);
    EXPECT_EQ(glm::ivec2(h.form->hoverX, h.form->hoverY), glm::ivec2(c.x, c.y));
  }
}

// A sea point (x, y, h) lies at world (0.6 x, 0.5 h, -0.6 y).
TEST(SceneSettings, GridLinesAndOutlinesLieOnTheCellBorders) {
  TFormHarness h;
  TForm1& f = *h.form;
  // The grid's lines run along the cell borders 0.5 to 10.5, just above the water.
  ExpectNear(WorldOf(*f.GLXYZGrid, {0, 0, 0}), {0.3f, 0.005f, -0.3f}, "grid origin");
  ExpectNear(WorldOf(*f.GLXYZGrid, {10, 10, 0}), {6.3f, 0.005f, -6.3f}, "grid far corner");
  for (TGLHeightField* sea : {f.hff, f.hff2}) {
    f.Grid->MoveTo(sea);
    // The hover outline frames cell (4, 7): corners (3.5, 6.5) to (4.5, 7.5) of the sea.
    f.hoverX = 4;
    f.hoverY = 7;
    f.gameStarted = true;
    h.Frame();
    const TGLLines& outline = *f.GLLines1;
    ExpectNear(WorldOf(outline, outline.Nodes[0]), {2.1f, 0.005f, -3.9f}, "outline first node");
    ExpectNear(WorldOf(outline, outline.Nodes[2]), {2.7f, 0.005f, -4.5f}, "outline third node");
  }
  for (const TGLLines* l :
       {f.GLLines1, f.GLLines2, f.GLLines3, f.GLLines4, f.GLLines5, f.GLLines6}) {
    EXPECT_EQ(l->LineWidth, 6.0f) << l->Name;
    EXPECT_EQ(l->NodeSize, 0.15f) << l->Name;
    EXPECT_EQ(l->Nodes.size(), 5u) << l->Name;
  }
  EXPECT_EQ(f.GLXYZGrid->LineWidth, 1.0f);
  // The flame's marker sits on the player's sea, on cell (0, 0) before the first shot.
  ExpectNear(f.cubb->AbsolutePosition(), {0, 0, 0}, "flame marker");
  ExpectNear(WorldOf(*f.playerD, {-7, 3, 0}), {1.8f, 0, -4.2f}, "marker of cell (3, 7)");
  ExpectNear(WorldOf(*f.enemyD, {-7, 3, 0}), {1.8f, 0, -4.2f}, "enemy marker of cell (3, 7)");
}

// The lowest point, in the sea's own frame (where the water lies at height 0), of the cubes that
// mark the corners of the outline around `cell`, each moved towards the eye by its pull as the
// renderer draws it. Counts those cubes in `cubes`.
float LowestCornerCubePoint(const TDrawData& d, const TGLHeightField& sea, glm::ivec2 cell,
                            int& cubes) {
  float lowest = 1e9f;
  cubes = 0;
  for (const TCubeInstance& cube : d.nodeCubes) {
    const glm::vec3 centre = sea.AbsoluteToLocal(glm::vec3(cube.model[3]));
    if (std::abs(std::abs(centre.x - static_cast<float>(cell.x)) - 0.5f) > 1e-3f ||
        std::abs(std::abs(centre.y - static_cast<float>(cell.y)) - 0.5f) > 1e-3f) {
      continue;
    }
    ++cubes;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                            (corner & 4) ? 0.5f : -0.5f);
      const glm::vec3 world(cube.model * glm::vec4(local, 1.0f));
      const glm::vec3 drawn = d.eye + (world - d.eye) * (1.0f - cube.pull);
      lowest = std::min(lowest, sea.AbsoluteToLocal(drawn).z);
    }
  }
  return lowest;
}

// The white cubes on the hover outline's corners stand out of the water whole, wherever the
// outline is, at both screen sizes. Centred 0.01 above the water with an edge of 0.15, they would
// be half sunk in it; drawn nearer to the eye with their lines, their lowest point is 0.158 above
// it (in the sea's units, at every cell): more than 0.05 is asked.
TEST(SceneSettings, TheOutlinesCornerCubesStandAboveTheWater) {
  for (const glm::ivec2 screen : {glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
    TFormHarness h(screen.x, screen.y);
    TForm1& f = *h.form;
    h.StartGame();
    for (const glm::ivec2 asked : {glm::ivec2(1, 1), glm::ivec2(10, 1), glm::ivec2(1, 10),
                                   glm::ivec2(10, 10), glm::ivec2(5, 6)}) {
      const glm::ivec2 p = h.CellPixel(asked.x, asked.y);
      f.GLSceneViewerMouseMove(0, p.x, p.y);
      h.Frame();
      // Placement keeps the ship being placed on the sea, so the outline may stand nearer in.
      const glm::ivec2 cell(f.hoverX, f.hoverY);
      SCOPED_TRACE(std::to_string(screen.x) + " cell " + std::to_string(cell.x) + "," +
                   std::to_string(cell.y));
      int cubes = 0;
      const float lowest =
          LowestCornerCubePoint(f.GLSceneViewer.BuildDrawData(), *f.hff, cell, cubes);
      EXPECT_EQ(cubes, 5);  // the first corner twice: the square is closed
      EXPECT_GT(lowest, 0.05f);
    }
  }
}

TEST(SceneSettings, TheSeasShowABlackBorderColumnAndRowOutsideTheSilverRing) {
  TFormHarness h;
  TForm1& f = *h.form;
  for (TGLHeightField* sea : {f.hff, f.hff2}) {
    sea->StructureChanged();
    sea->BuildMeshIfNeeded();
    ASSERT_EQ(sea->Vertices().size(), 70u * 70u);
    const glm::vec4 black{0, 0, 0, 1}, silver{192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1};
    int checked = 0;
    for (const auto& v : sea->Vertices()) {
      // Vertices are in the sea's own frame.
      const float x = v.Position.x, y = v.Position.y;
      const bool border = x < -0.5f || x > 11.5f || y < -0.5f || y > 11.5f;
      ASSERT_EQ(v.Color, border ? black : silver) << x << ", " << y;
      checked += x < -1.3f;
    }
    // The first column of samples (x = -1.4) lies in the border column -1.
    EXPECT_EQ(checked, 70);
  }
}

TEST(SceneSettings, TheLightShinesFromAboveTheFarRight) {
  TFormHarness h;
  TForm1& f = *h.form;
  ExpectNear(f.GLLightSource1->AbsolutePosition(), {7, 15, 5}, "light");
  EXPECT_EQ(f.GLLightSource1->Ambient, glm::vec4(0.15f, 0.15f, 0.15f, 1));
  EXPECT_EQ(f.GLLightSource1->Diffuse, glm::vec4(0.85f, 0.85f, 0.85f, 1));
  EXPECT_EQ(f.GLCamera1->FocalLength, 100.0f);
  EXPECT_EQ(f.GLCamera1->DepthOfView, 1000.0f);
}

TEST(SceneSettings, LetteringOfTheTextsAndButtons) {
  TFormHarness h;
  TForm1& f = *h.form;
  struct Case {
    const char* what;
    const TGLWindowsBitmapFont* font;
    int height;
    bool bold;
  };
  const Case cases[] = {
      {"txtInfo", f.txtInfo->BitmapFont, 32, true},
      {"txtStats", f.txtStats->BitmapFont, 13, false},
      {"NewGame", f.NewGame->BitmapFont, 19, false},
      {"Scores", f.Scores->BitmapFont, 19, false},
      {"Exit", f.Exit->BitmapFont, 19, false},
      {"ScoreBoard", f.ScoreBoard->BitmapFont, 32, true},
      {"btnOkPlacing", f.btnOkPlacing->BitmapFont, 32, true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.font, nullptr) << c.what;
    EXPECT_EQ(c.font->CharHeight(), c.height) << c.what;
    EXPECT_EQ(c.font->Bold(), c.bold) << c.what;
  }
  EXPECT_EQ(f.txtInfo->ModulateColor, glm::vec4(1, 0, 0, 1));
}

// Character heights at scale 1 (txtInfo 32 bold, txtStats 13, the menu's buttons 19, the board
// and the Ok button 32 bold, the unused WinFont 11) times the scale, halves rounded up.
TEST(SceneSettings, LetteringGrowsWithTheScale) {
  const struct {
    float scale;
    int info, stats, menu, board, ok, unused;
  } cases[] = {{1, 32, 13, 19, 32, 32, 11},
               {2, 64, 26, 38, 64, 64, 22},
               {1.5f, 48, 20, 29, 48, 48, 17},
               {4, 128, 52, 76, 128, 128, 44}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    TFormHarness h(1024, 768, TUiScale(c.scale));
    const TForm1& f = *h.form;
    EXPECT_EQ(f.txtInfo->BitmapFont->CharHeight(), c.info);
    EXPECT_EQ(f.txtStats->BitmapFont->CharHeight(), c.stats);
    for (const TGLButton* b : {f.NewGame, f.Scores, f.Exit}) {
      EXPECT_EQ(b->BitmapFont->CharHeight(), c.menu);
    }
    EXPECT_EQ(f.ScoreBoard->BitmapFont->CharHeight(), c.board);
    EXPECT_EQ(f.btnOkPlacing->BitmapFont->CharHeight(), c.ok);
    EXPECT_EQ(f.WinFont->CharHeight(), c.unused);
    EXPECT_TRUE(f.txtInfo->BitmapFont->Bold());
    EXPECT_FALSE(f.NewGame->BitmapFont->Bold());
    EXPECT_EQ(f.Gui.Scale, TUiScale(c.scale));
  }
}

TEST(SceneSettings, TheFlameBurnsFromBlueToBlackOnTheComputersMarker) {
  TFormHarness h;
  const TGLFireFXManager& fire = h.form->GLFireFXManager1;
  EXPECT_EQ(fire.Reference, h.form->cubb);
  EXPECT_NEAR(fire.InnerColor.r, 0.0f, 1e-6f);
  EXPECT_NEAR(fire.InnerColor.g, 0.305882f, 1e-6f);
  EXPECT_NEAR(fire.InnerColor.b, 0.596078f, 1e-6f);
  EXPECT_EQ(fire.InnerColor.a, 1.0f);
  EXPECT_EQ(fire.OuterColor, glm::vec4(0, 0, 0, 1));
}

// The messages of a report, each with the thread that made it.
class TThreadNotingErrors final : public IErrorReport {
 public:
  void Report(const std::string& message) override {
    messages.push_back(message);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> messages;
  std::vector<std::thread::id> threads;
};

// With fontconfig given a configuration that names no font folder, no face of the scene can be
// loaded: one message names them all, and the texts still lay out (as empty quads). Loaded on a
// thread of their own, the message comes on the calling thread once Finish has waited for it.
TEST(SceneFonts, WithNoFontInstalledTheSceneReportsOneMessageNamingEveryFace) {
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / "vantrel-no-fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)>
      removeConfig(&config, [](const std::filesystem::path* p) { std::filesystem::remove(*p); });
  test_support::TEnvironment env;
  env.Set("FONTCONFIG_FILE", config.c_str());
  for (const bool onAThread : {false, true}) {
    SCOPED_TRACE(onAThread ? "on a thread of its own" : "on the calling thread");
    TFormScene scene;
    BuildFormScene(scene);
    TThreadNotingErrors errors;
    ReportSceneErrorsTo(scene, errors);
    if (onAThread) {
      TSceneResourceLoading loading(scene);
      loading.Finish();
    } else {
      LoadSceneResources(scene);
    }
    for (const std::thread::id reporter : errors.threads) {
      EXPECT_EQ(reporter, std::this_thread::get_id()) << "reported from the loading thread";
    }

    std::vector<std::string> fontReports;
    for (const std::string& m : errors.messages) {
      if (m.find("font") != std::string::npos) fontReports.push_back(m);
    }
    ASSERT_EQ(fontReports.size(), 1u);
    const std::string& m = fontReports[0];
    for (const char* face : {"\"MS Sans Serif\" (19 px)", "\"MS Sans Serif\" (bold, 32 px)",
                             "\"MS Sans Serif\" (13 px)", "\"MS Sans Serif\" (11 px)"}) {
      EXPECT_NE(m.find(face), std::string::npos) << face << " in " << m;
    }
    EXPECT_NE(m.find("no font file was found"), std::string::npos) << m;
    // The texts keep their layout (every character advances half the height) and nothing more is
    // reported when they are laid out.
    const std::size_t reports = errors.messages.size();
    std::vector<TOverlayQuad> quads;
    scene.WinFont->LayoutText("Ok", {0, 0}, {1, 1, 1, 1}, quads);
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_EQ(scene.cf2->TextExtent("Exit").x, 4.0f * 16);
    EXPECT_EQ(errors.messages.size(), reports);
    // The fonts report to the form's report again.
    EXPECT_EQ(scene.WinFont->ErrorReport, &errors);
    EXPECT_EQ(scene.Gui.ErrorReport, &errors);
  }
}

}  // namespace
}  // namespace vantrel
