// A frame of the game's scene, once warmed up, asks the C++ heap for no memory.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "render_fixture.h"
#include "scene/form_scene.h"

namespace vantrel::test_support {
namespace {

TEST_F(RenderTest, FrameOfTheGameSceneAllocatesNothing) {
  TFormScene scene;
  BuildFormScene(scene);
  if (scene.Gui.Components.empty()) AddDefaultSkinComponents(scene.Gui);
  scene.Gui.SkinFileName = VANTREL_SOURCE_DIR "/data/GUI/DefaultSkin.bmp";
  scene.pLayingCube->Visible = true;  // the game and the menu over it: everything at once
  for (TGLDummyCube* group : {scene.playerD, scene.enemyD}) {
    for (int i = 0; i < 42; ++i) {
      TGLCube* marker = group->AddNewChild<TGLCube>();
      marker->Position = {-static_cast<float>(i % 10 + 1), static_cast<float>(i / 10 + 1), 0.0f};
    }
  }
  int frame = 0;
  for (TGLHeightField* sea : {scene.hff, scene.hff2}) {
    sea->OnGetHeight = [&frame](float x, float y, float&, glm::vec4& c, TTexPoint&) {
      c = (static_cast<int>(x + y) + frame) % 2 == 0 ? glm::vec4(0.75f, 0.75f, 0.75f, 1.0f)
                                                     : glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    };
  }
  viewer_->SceneRoot = &scene.GLScene1.Objects;
  viewer_->Camera = scene.GLCamera1;

  // Every frame changes what the game changes: the sea, the flame, the hover outline, a text.
  auto step = [&] {
    ++frame;
    scene.hff->StructureChanged();
    scene.GLFireFXManager1.DoProgress(0.016);
    scene.DCSelection->Position.x = static_cast<float>(frame % 10);
    scene.txtStats->Text[0] = static_cast<char>('A' + frame % 26);
  };
  for (int i = 0; i < 5; ++i) {
    step();
    Draw();
  }
  ASSERT_GT(Stats().flames, 0);
  for (int i = 0; i < 5; ++i) {
    step();
    const long before = test_support::AllocationCount();
    backend_->Render(*viewer_);
    EXPECT_EQ(test_support::AllocationCount() - before, 0) << "frame " << i;
    backend_->Present();
  }
}

}  // namespace
}  // namespace vantrel::test_support
