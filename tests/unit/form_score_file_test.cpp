// The menu's "Scores" button over a hostile score.txt: the board takes a bounded caption in the
// same frame, and the game keeps running.
#include <gtest/gtest.h>

#include "form_fixture.h"

namespace vantrel {
namespace {

using testing::TFormHarness;

TEST(FormScoreFile, AHostileListGivesTheBoardABoundedCaptionAtOnce) {
  TFormHarness h;
  TForm1& f = *h.form;
  std::string file;
  for (int i = 0; i < 200000; ++i) file += "# filler line of a damaged list\n";
  file += "1=" + std::string(300 * 1024, '7') + "\n2=" + std::string(1000, '\0') + "\n3=640\n";
  h.scores.files["/game/score.txt"] = file;
  // Released over "Scores": the caption is set by the release itself, before the next frame.
  f.GLSceneViewerMouseUp(TMouseButton::mbLeft, 0, 384 + 75, 384 + 25);
  const std::string& caption = f.ScoreBoard->Caption;
  EXPECT_LE(caption.size(), 14u + 10u * 26u);
  EXPECT_EQ(caption.rfind("High scores:\n\r1) 77777777777777777... \n\r2) ?????????????????... "
                          "\n\r3) 640 \n\r",
                          0),
            0u)
      << caption.substr(0, 100);
  EXPECT_TRUE(h.errors.messages.empty());
  h.Frame();
  EXPECT_TRUE(f.ScoreBoard->Visible);
  EXPECT_TRUE(f.cad.Enabled());
}

}  // namespace
}  // namespace vantrel
