// Shader programs kept between runs: a renderer stores what it compiled, a later one loads it and
// draws the same picture, and an entry that is damaged, stale or refused is compiled again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/fire_fx.h"
#include "gl/program_binaries.h"
#include "gl/programs.h"
#include "render_fixture.h"
#include "sdl/program_binary_files.h"

namespace vantrel::test_support {
namespace {

// A store in memory that counts what is saved.
class TMemoryBinaries final : public IProgramBinaries {
 public:
  std::string Load(std::string_view name) override {
    const auto it = entries.find(std::string(name));
    return it == entries.end() ? std::string() : it->second;
  }
  void Save(std::string_view name, std::string_view bytes) override {
    entries[std::string(name)] = bytes;
    saved.emplace_back(name);
  }

  std::map<std::string, std::string> entries;
  std::vector<std::string> saved;
};

const std::vector<std::string> kPrograms = {"flame", "lines", "lit", "overlays", "sea"};

// A scene that needs every program: a lit cube, a sea, a line and a flame (the overlays' program
// is built with every renderer).
class ProgramBinariesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    TGLHeightField* sea = root_.AddNewChild<TGLHeightField>();
    sea->Direction = {0.0f, 1.0f, 0.0f};
    sea->Up = {0.0f, 0.0f, -1.0f};
    sea->XSamplingScale = {-1.0f, 8.0f, 0.5f, 0.0f};
    sea->YSamplingScale = {-1.0f, 8.0f, 0.5f, 0.0f};
    sea->OnGetHeight = [](float x, float y, float& z, glm::vec4& c, TTexPoint&) {
      z = 0.0f;
      c = {0.1f, 0.3f + 0.05f * x, 0.6f + 0.03f * y, 1.0f};
    };
    TGLCube* cube = root_.AddNewChild<TGLCube>();
    cube->Position = {2.0f, 0.5f, -2.0f};
    cube->Material.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    cube->FireFX = &fire_;
    fire_.Reference = cube;
    for (int i = 0; i < 40; ++i) fire_.DoProgress(0.02);
    TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
    light->Position = {3.0f, 20.0f, -3.0f};
    TGLLines* line = root_.AddNewChild<TGLLines>();
    line->Nodes = {{-1.0f, 0.01f, -4.0f}, {7.0f, 0.01f, -1.0f}};
    line->LineColor = {1.0f, 1.0f, 1.0f, 1.0f};
    line->LineWidth = 3.0f;
  }

  // The scene drawn whole by a renderer of its own, built with `binaries`.
  TFrame DrawWith(IProgramBinaries* binaries) {
    TGLRenderer renderer(binaries);
    renderer.Render(viewer_->BuildDrawData(), viewer_->Width, viewer_->Height, 0);
    return ReadBack();
  }

  TGLFireFXManager fire_;
};

TEST_F(ProgramBinariesTest, ALaterRendererLoadsWhatTheFirstCompiledAndDrawsTheSamePicture) {
  const TFrame compiled = DrawWith(nullptr);
  TMemoryBinaries store;
  const TFrame first = DrawWith(&store);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : store.entries) names.push_back(name);
  EXPECT_EQ(names, kPrograms);
  EXPECT_EQ(store.saved.size(), kPrograms.size());

  store.saved.clear();
  const TFrame loaded = DrawWith(&store);
  EXPECT_TRUE(store.saved.empty()) << "compiled again: " << store.saved.front();
  EXPECT_TRUE(first.rgba == compiled.rgba);
  EXPECT_TRUE(loaded.rgba == compiled.rgba);
}

// Built as needed, a renderer stores only the overlays' program before its first frame; a frame
// of overlays alone builds nothing more, and the first frame of the scene builds the rest and
// draws the picture of a renderer that built every program at once. Built as needed from the
// first frame, the overlays' program is finished (and stored) with the first frame instead.
TEST_F(ProgramBinariesTest, BuiltAsNeededTheOtherProgramsComeWithTheFirstFrameThatDrawsThem) {
  const TFrame all = DrawWith(nullptr);
  for (const TProgramBuild build :
       {TProgramBuild::asNeeded, TProgramBuild::asNeededFromFirstFrame}) {
    SCOPED_TRACE(build == TProgramBuild::asNeeded ? "as needed" : "from the first frame");
    TMemoryBinaries store;
    TGLRenderer renderer(&store, kNativeGLDialect, build);
    EXPECT_EQ(store.saved, build == TProgramBuild::asNeeded ? std::vector<std::string>{"overlays"}
                                                            : std::vector<std::string>{});
    EXPECT_FALSE(renderer.AllProgramsBuilt());

    TDrawData overlays;
    overlays.viewWidth = viewer_->Width;
    overlays.viewHeight = viewer_->Height;
    renderer.Render(overlays, viewer_->Width, viewer_->Height, 0);
    EXPECT_EQ(store.saved, std::vector<std::string>{"overlays"})
        << "built for a frame without a scene: " << store.saved.back();

    renderer.Render(viewer_->BuildDrawData(), viewer_->Width, viewer_->Height, 0);
    std::sort(store.saved.begin(), store.saved.end());
    EXPECT_EQ(store.saved, kPrograms);
    EXPECT_TRUE(ReadBack().rgba == all.rgba);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Built as needed, the programs no frame has drawn with yet come with the first frame after a
// present, even a frame of overlays alone: frames before it build nothing more.
TEST_F(ProgramBinariesTest, BuiltAsNeededTheRestComeWithTheFrameAfterTheFirstPresent) {
  TMemoryBinaries store;
  TGLRenderer renderer(&store, kNativeGLDialect, TProgramBuild::asNeeded);
  TDrawData overlays;
  overlays.viewWidth = viewer_->Width;
  overlays.viewHeight = viewer_->Height;
  renderer.Render(overlays, viewer_->Width, viewer_->Height, 0);
  renderer.Render(overlays, viewer_->Width, viewer_->Height, 1);
  EXPECT_EQ(store.saved, std::vector<std::string>{"overlays"});

  renderer.Presented();
  renderer.Render(overlays, viewer_->Width, viewer_->Height, 1);
  EXPECT_TRUE(renderer.AllProgramsBuilt());
  std::sort(store.saved.begin(), store.saved.end());
  EXPECT_EQ(store.saved, kPrograms);
}

// BuildPrograms builds every program left, once; the scene drawn after it builds nothing.
TEST_F(ProgramBinariesTest, BuildProgramsBuildsEveryProgramLeftOnce) {
  const TFrame all = DrawWith(nullptr);
  TMemoryBinaries store;
  TGLRenderer renderer(&store, kNativeGLDialect, TProgramBuild::asNeeded);
  renderer.BuildPrograms();
  EXPECT_TRUE(renderer.AllProgramsBuilt());
  std::sort(store.saved.begin(), store.saved.end());
  EXPECT_EQ(store.saved, kPrograms);

  store.saved.clear();
  renderer.BuildPrograms();
  renderer.Render(viewer_->BuildDrawData(), viewer_->Width, viewer_->Height, 0);
  EXPECT_TRUE(store.saved.empty()) << "built again: " << store.saved.front();
  EXPECT_TRUE(ReadBack().rgba == all.rgba);
}

struct TDamageCase {
  const char* name;
  void (*damage)(std::string& entry);
};
void PrintTo(const TDamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedBinaryTest : public ProgramBinariesTest,
                          public ::testing::WithParamInterface<TDamageCase> {};

// Every entry damaged the same way: each program is compiled again, stored afresh (as the first
// renderer stored it) and the picture is the compiled one.
TEST_P(DamagedBinaryTest, IsCompiledAgainAndStoredAfresh) {
  TMemoryBinaries store;
  const TFrame compiled = DrawWith(&store);
  const std::map<std::string, std::string> good = store.entries;
  for (auto& [name, bytes] : store.entries) GetParam().damage(bytes);
  store.saved.clear();

  const TFrame again = DrawWith(&store);
  std::sort(store.saved.begin(), store.saved.end());
  EXPECT_EQ(store.saved, kPrograms);
  EXPECT_TRUE(store.entries == good);
  EXPECT_TRUE(again.rgba == compiled.rgba);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An entry: "VPB1", the key (8 bytes), the binary format (4), the binary's digest (8), the binary.
INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedBinaryTest,
    ::testing::Values(TDamageCase{"Empty", [](std::string& e) { e.clear(); }},
                      TDamageCase{"HeaderOnly", [](std::string& e) { e.resize(24); }},
                      TDamageCase{"CutShort", [](std::string& e) { e.resize(e.size() / 2); }},
                      TDamageCase{"OtherMagic", [](std::string& e) { e[3] = '2'; }},
                      // Made by another driver or from other sources.
                      TDamageCase{"StaleKey", [](std::string& e) { e[4] ^= 1; }},
                      TDamageCase{"UnknownFormat", [](std::string& e) { e[12] ^= 0x55; }},
                      TDamageCase{"FlippedByteInTheBinary",
                                  [](std::string& e) { e[e.size() - 7] ^= 0x10; }},
                      // The digest matches a binary the driver cannot take: the driver refuses it.
                      TDamageCase{"BinaryTheDriverRefuses",
                                  [](std::string& e) {
                                    std::fill(e.begin() + 24, e.end(), '\x5a');
                                    const std::uint64_t h =
                                        TDigest().Add(e.data() + 24, e.size() - 24).Value();
                                    std::memcpy(e.data() + 16, &h, sizeof h);
                                  }}),
    TByName());

// Two small stages and their defines: every text a program is built from.
struct TStageTexts {
  std::string vertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
  std::string fragment = "out vec4 colour;\nvoid main() { colour = vec4(SHADE); }\n";
  std::string defines = "#define SHADE 1.0\n";
};

// Builds the program "test" from the texts with the store, and lets go of it.
void BuildTestProgram(const TStageTexts& t, IProgramBinaries& store) {
  const GLuint program =
      gl::BuildProgram("test", t.vertex.c_str(), t.fragment.c_str(), t.defines.c_str(), &store);
  glDeleteProgram(program);
}

struct TSourceCase {
  const char* name;
  std::string TStageTexts::*text;
};
void PrintTo(const TSourceCase& c, std::ostream* os) {
  *os << c.name;
}

class ChangedSourceTest : public RenderTest, public ::testing::WithParamInterface<TSourceCase> {};

// After an update that changed any one text of a program, the program stored before is stale:
// it is compiled again (and stored afresh) rather than loaded.
TEST_P(ChangedSourceTest, MakesTheStoredProgramStaleAndItIsCompiledAgain) {
  TMemoryBinaries store;
  TStageTexts texts;
  BuildTestProgram(texts, store);
  ASSERT_EQ(store.saved.size(), 1u);
  BuildTestProgram(texts, store);
  ASSERT_EQ(store.saved.size(), 1u) << "unchanged, it is loaded";

  texts.*GetParam().text += "// updated\n";
  BuildTestProgram(texts, store);
  EXPECT_EQ(store.saved.size(), 2u) << "the stored program was loaded after the update";
}

INSTANTIATE_TEST_SUITE_P(Texts, ChangedSourceTest,
                         ::testing::Values(TSourceCase{"Vertex", &TStageTexts::vertex},
                                           TSourceCase{"Fragment", &TStageTexts::fragment},
                                           TSourceCase{"Defines", &TStageTexts::defines}),
                         TByName());

// The driver's strings, with the one named by gChangedString reported otherwise, as after a
// driver update.
GLenum gChangedString = GL_NONE;
const char* UpdatedDriverString(GLenum what) {
  if (what == gChangedString) return "an updated driver";
  return gl::CurrentDriverString(what);
}

struct TDriverStringCase {
  const char* name;
  GLenum what;
};
void PrintTo(const TDriverStringCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdatedDriverTest : public RenderTest,
                          public ::testing::WithParamInterface<TDriverStringCase> {};

// A program is stored under the key of the driver that made it; a driver that reports any one of
// its strings otherwise makes that entry stale, and the program is compiled again.
TEST_P(UpdatedDriverTest, MakesTheStoredProgramStaleAndItIsCompiledAgain) {
  TMemoryBinaries store;
  const TStageTexts t;
  BuildTestProgram(t, store);
  std::string& entry = store.entries["test"];
  ASSERT_GE(entry.size(), 12u);
  std::uint64_t stored = 0;
  std::memcpy(&stored, entry.data() + 4, sizeof stored);
  ASSERT_EQ(stored, gl::ProgramKey(gl::CurrentDriverString, t.vertex.c_str(), t.fragment.c_str(),
                                   t.defines.c_str()));

  gChangedString = GetParam().what;
  const std::uint64_t updated =
      gl::ProgramKey(UpdatedDriverString, t.vertex.c_str(), t.fragment.c_str(), t.defines.c_str());
  gChangedString = GL_NONE;
  EXPECT_NE(updated, stored);
  // An entry stored by a driver that differs in that string: this one compiles again.
  std::memcpy(entry.data() + 4, &updated, sizeof updated);
  store.saved.clear();
  BuildTestProgram(t, store);
  EXPECT_EQ(store.saved.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Strings, UpdatedDriverTest,
                         ::testing::Values(TDriverStringCase{"Vendor", GL_VENDOR},
                                           TDriverStringCase{"Renderer", GL_RENDERER},
                                           TDriverStringCase{"Version", GL_VERSION},
                                           TDriverStringCase{"ShadingLanguageVersion",
                                                             GL_SHADING_LANGUAGE_VERSION}),
                         TByName());

// The store as files: saved into a folder it creates, read back whole; nothing where the
// folder cannot be made, and no failure either.
TEST(ProgramBinaryFiles, SavesIntoAFolderItCreatesAndLoadsWhatItSaved) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("vantrel-binaries-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(root);
  const std::string binary("\x00\x01 binary\xff", 11);

  TProgramBinaryFiles files((root / "cache" / "vantrel").string());
  EXPECT_EQ(files.Load("lit"), "");
  files.Save("lit", binary);
  EXPECT_EQ(files.Load("lit"), binary);
  EXPECT_EQ(TProgramBinaryFiles((root / "cache" / "vantrel").string()).Load("lit"), binary);
  EXPECT_EQ(files.Load("sea"), "");

  // A regular file where the folder would go.
  std::FILE* blocker = std::fopen((root / "file").c_str(), "w");
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  TProgramBinaryFiles blocked((root / "file" / "vantrel").string());
  blocked.Save("lit", binary);
  EXPECT_EQ(blocked.Load("lit"), "");
  std::filesystem::remove_all(root);
}

// The cache folder is the user's too: saving a program replaces its own file and clears away
// only what killed saves of it left, never a file that merely looks like one.
TEST(ProgramBinaryFiles, ASaveKeepsEveryFileOfTheFolderThatIsNotItsOwnLeftover) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("vantrel-binaries-keep-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((folder / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  const std::map<std::string, std::string> users = {
      {".lit.bin.backup", std::string("\x00mine", 5)},
      {".lit.bin.before", "mine too"},
      {".lit.bin.Ab3dE9", "an older version's name"},
      {".sea.bin.vantrel-tmp-Ab3dE9", "another program's"}};
  for (const auto& [name, bytes] : users) put(name, bytes);
  put(".lit.bin.vantrel-tmp-Ab3dE9", "killed save");

  TProgramBinaryFiles files(folder.string());
  files.Save("lit", "binary");
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(64, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    found[entry.path().filename().string()] = bytes;
  }
  std::map<std::string, std::string> expected = users;
  expected["lit.bin"] = "binary";
  EXPECT_EQ(found, expected);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::test_support
