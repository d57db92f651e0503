// The form over a damaged score.txt or a failing disk: "Scores" takes a bounded caption in the
// same frame, and a full disk at game over is reported once while the old list stays and the
// game keeps running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/posix_score_store.h"
#include "faulty_file_layer.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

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

// The real store on a real folder, with a disk that fills up part-way through the new list.
TEST(FormScoreFile, AFullDiskAtGameOverIsReportedOnceAndTheOldListStays) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "vantrel-form-scores-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string old = "1=900\r\n2=800\r\n";
  std::ofstream(folder + "/score.txt", std::ios::binary) << old;

  test_support::TFaultyFileLayer disk;
  disk.failing = test_support::TFileCall::write;
  disk.error = ENOSPC;
  disk.bytesBeforeFullDisk = 5;
  TPosixScoreStore store(disk);
  TFormHarness h(1024, 768, &store, folder);
  TForm1& f = *h.form;
  h.PlaceFleetAndStartBattle();
  ASSERT_TRUE(f.playing);
  f.players[2].cellsLeft = 0;
  for (int i = 0; i < 200; ++i) h.Frame();

  EXPECT_EQ(h.errors.messages, std::vector<std::string>{"Cannot create file score.txt"});
  EXPECT_GE(disk.failures, 1);
  std::ifstream in(folder + "/score.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  // The list and game over's lock file; no temporary file left.
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"score.txt", ".score.txt.lock"}));
  EXPECT_TRUE(f.cad.Enabled());
  EXPECT_EQ(f.txtInfo->Text.rfind("Game Over", 0), 0u);
  EXPECT_FALSE(f.Closed());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel
