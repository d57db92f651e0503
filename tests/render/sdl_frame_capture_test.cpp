// Pictures of the frame saved as files: each is written to a new file and renamed into place, so
// that a link of the picture's name is replaced rather than written through, a pipe is never
// opened, and a picture that cannot be written leaves nothing behind and says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "render_fixture.h"
#include "sdl/frame_capture.h"

namespace vantrel::test_support {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG file's width and height, from its header; (0, 0) for anything that is not a PNG file.
glm::ivec2 PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {word(16), word(20)};
}

class FrameCapture : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "vantrel-shots-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  bool Save(const std::string& name, std::string& error) {
    backend_->Render(*viewer_);
    return SaveBackBufferPng(viewer_->Width, viewer_->Height, folder_ + "/" + name, error);
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
  bool IsRegularFile(const std::string& name) const {
    struct stat st;
    return ::lstat((folder_ + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string folder_;
};

TEST_F(FrameCapture, ALinkOrAPipeOfThePicturesNameIsReplacedNeverFollowed) {
  const std::string scores = folder_ + "/score.txt";
  const std::string list = "1=900\r\n2=800\r\n";
  std::ofstream(scores, std::ios::binary) << list;
  fs::create_symlink(scores, folder_ + "/menu.png");
  const std::string pipe = folder_ + "/battle.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The pipe's reading end, open without waiting for a writer: a capture that opened the pipe
  // after all would find a reader and go on (a black frame's PNG fits in the pipe), so that this
  // test fails instead of waiting for ever.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  std::string error;
  EXPECT_TRUE(Save("menu.png", error)) << error;
  EXPECT_TRUE(Save("battle.png", error)) << error;
  ::close(reader);

  EXPECT_TRUE(FileBytes(scores) == list) << "the link's target was written through";
  for (const char* name : {"menu.png", "battle.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsRegularFile(name));
    EXPECT_EQ(PngSize(FileBytes(folder_ + "/" + name)), glm::ivec2(1024, 768));
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"score.txt", "menu.png", "battle.png"}));
}

TEST_F(FrameCapture, APictureThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  // A folder of the picture's name: it stays, with what it holds.
  fs::create_directory(folder_ + "/menu.png");
  std::ofstream(folder_ + "/menu.png/notes.txt") << "mine";
  std::string error;
  EXPECT_FALSE(Save("menu.png", error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(FileBytes(folder_ + "/menu.png/notes.txt"), "mine");
  EXPECT_EQ(Entries(), std::set<std::string>{"menu.png"});

  error.clear();
  EXPECT_FALSE(Save("missing/battle.png", error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(Entries(), std::set<std::string>{"menu.png"});
}

}  // namespace
}  // namespace vantrel::test_support
