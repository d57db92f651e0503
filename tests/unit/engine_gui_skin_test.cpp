// The skin: nine-region tiling, the caption region, loading the picture and what happens
// without one, and the committed skin artwork.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/error_report.h"
#include "engine/bmp_image.h"
#include "engine/gui.h"
#include "faulty_file_layer.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct TRecordingReport : IErrorReport {
  std::vector<std::string> messages;
  void Report(const std::string& message) override { messages.push_back(message); }
};

TGLImage Plain(int w, int h) {
  TGLImage img;
  img.Width = w;
  img.Height = h;
  img.Pixels.assign(static_cast<std::size_t>(w * h * 4), 200);
  return img;
}

// A picture in which no two neighbouring texels, along a row or a column, are alike: every
// element cut from it is tiled at its own size.
TGLImage Patterned(int w, int h) {
  TGLImage img = Plain(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        img.Pixels[static_cast<std::size_t>((y * w + x) * 4 + c)] =
            static_cast<std::uint8_t>(x * 7 + y * 13 + c * 50);
      }
    }
  }
  return img;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder, made current for the test and removed afterwards.
struct ScratchDir : ::testing::Test {
  fs::path dir;
  fs::path oldCwd = fs::current_path();

  ScratchDir() {
    dir = fs::temp_directory_path() / ("vantrel_skin_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~ScratchDir() override {
    fs::current_path(oldCwd);
    fs::remove_all(dir);
  }
};

const TGUIElement* Find(const TGLGuiLayout& layout, const std::string& component,
                        TGUIAlignment align) {
  for (const TGUIElement& e : layout.Components.at(component).Elements) {
    if (e.Align == align) return &e;
  }
  return nullptr;
}

// The element a quad was cut from: the one whose rectangle holds all of the quad's UVs (the
// button's left element and its bottom-left corner share a row, so one corner is not enough).
const TGUIElement* Owner(const TGLGuiLayout& layout, const std::string& component,
                         const TOverlayQuad& q) {
  for (const TGUIElement& e : layout.Components.at(component).Elements) {
    if (q.uv0.x >= e.TopLeft.x && q.uv0.y >= e.TopLeft.y && q.uv1.x <= e.BottomRight.x &&
        q.uv1.y <= e.BottomRight.y) {
      return &e;
    }
  }
  return nullptr;
}

struct SkinFixture : ScratchDir {
  TGLGuiLayout layout;
  TRecordingReport errors;

  SkinFixture() {
    AddDefaultSkinComponents(layout);
    WriteFile(dir / "data/GUI/DefaultSkin.bmp", EncodeBmp24(Patterned(80, 100)));
    layout.SkinFileName = "data/GUI\\DefaultSkin.bmp";
    layout.ReadsWorkingFolder = true;
    layout.ErrorReport = &errors;
  }
};

TEST_F(SkinFixture, ButtonTilesCoverTheControlWithUnstretchedPiecesOfTheRightElements) {
  using A = TGUIAlignment;
  // Button elements: corners 3 x 5, top and bottom 10 x 5, sides 3 wide, centre 10 x 8.
  const glm::vec2 sizes[] = {{150, 50}, {200, 50}, {16, 18}, {23, 31}, {7, 9}, {4, 3}, {1, 1}};
  for (const glm::vec2 size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    const glm::vec2 origin(30, 40);
    std::vector<TOverlayQuad> quads;
    layout.TileComponent("button_up", origin, size, quads);
    ASSERT_NE(layout.Skin(), nullptr);

    std::vector<int> hits(static_cast<std::size_t>(size.x * size.y), 0);
    for (const TOverlayQuad& q : quads) {
      EXPECT_EQ(q.p1 - q.p0, q.uv1 - q.uv0) << "a piece is stretched";
      EXPECT_EQ(q.color, glm::vec4(1.0f));
      const TGUIElement* e = Owner(layout, "button_up", q);
      ASSERT_NE(e, nullptr) << "UVs from no single element";
      // The piece sits in the region of its element's alignment.
      const glm::vec2 rel0 = q.p0 - origin, rel1 = q.p1 - origin;
      switch (e->Align) {
        case A::topLeft:
          EXPECT_EQ(rel0, glm::vec2(0, 0));
          break;
        case A::bottomRight:
          EXPECT_EQ(rel1, size);
          break;
        case A::top:
          EXPECT_EQ(rel0.y, 0);
          EXPECT_GE(rel0.x, 3);
          EXPECT_LE(rel1.x, size.x - 3);
          break;
        case A::left:
          EXPECT_EQ(rel0.x, 0);
          EXPECT_GE(rel0.y, 5);
          EXPECT_LE(rel1.y, size.y - 5);
          break;
        case A::center:
          EXPECT_GE(rel0.x, 3);
          EXPECT_GE(rel0.y, 5);
          EXPECT_LE(rel1.x, size.x - 3);
          EXPECT_LE(rel1.y, size.y - 5);
          break;
        default:
          break;
      }
      for (float y = q.p0.y; y < q.p1.y; ++y) {
        for (float x = q.p0.x; x < q.p1.x; ++x) {
          ASSERT_TRUE(x >= origin.x && y >= origin.y && x < origin.x + size.x &&
                      y < origin.y + size.y)
              << "drawn outside the control at " << x << ", " << y;
          ++hits[static_cast<std::size_t>((y - origin.y) * size.x + (x - origin.x))];
        }
      }
    }
    // Below the corners' combined size the corners overlap; otherwise nothing is drawn twice.
    const bool once = size.x >= 6 && size.y >= 10;
    for (std::size_t i = 0; i < hits.size(); ++i) {
      ASSERT_GE(hits[i], 1);
      if (once) {
        ASSERT_EQ(hits[i], 1) << "pixel " << i % static_cast<std::size_t>(size.x) << ", "
                              << i / static_cast<std::size_t>(size.x);
      }
    }
  }
}

TEST_F(SkinFixture, RepetitionsStartAtTheRegionsTopLeftAndTheLastIsCutWithItsUvs) {
  std::vector<TOverlayQuad> quads;
  layout.TileComponent("button_up", {0, 0}, {150, 50}, quads);
  // The top strip runs from x 3 to 147: 14 whole tiles of 10 and a last one of 4.
  std::vector<TOverlayQuad> top;
  for (const TOverlayQuad& q : quads) {
    if (q.uv0.y == 31 && q.uv0.x >= 44 && q.uv0.x < 54) top.push_back(q);
  }
  ASSERT_EQ(top.size(), 15u);
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(top[i].p0, glm::vec2(3 + 10 * static_cast<float>(i), 0));
    EXPECT_EQ(top[i].uv0, glm::vec2(44, 31));
    EXPECT_EQ(top[i].uv1, glm::vec2(54, 36));
  }
  EXPECT_EQ(top[14].p0, glm::vec2(143, 0));
  EXPECT_EQ(top[14].p1, glm::vec2(147, 5));
  EXPECT_EQ(top[14].uv1, glm::vec2(48, 36));
  // The centre, 144 x 40 from (3, 5): 15 columns by 5 rows of 10 x 8, the last column 4 wide.
  int centre = 0;
  for (const TOverlayQuad& q : quads) {
    if (q.uv0.x >= 44 && q.uv0.x < 54 && q.uv0.y >= 36 && q.uv0.y < 44) {
      ++centre;
      if (q.p0.x == 143) {
        EXPECT_EQ(q.uv1, glm::vec2(48, 44));
      }
    }
  }
  EXPECT_EQ(centre, 75);
}

// At scale s every texel of an element covers s x s pixels: the 150 x 50 button drawn as
// 150s x 50s has the same pieces in the same places, s times as large, and the last tile of a
// strip is cut where its region ends, with the UVs of the part shown.
TEST_F(SkinFixture, AtAScaleEachPieceGrowsAndTheLastIsCutWithItsUvs) {
  struct TCase {
    float scale;
    glm::vec2 corner;     // the top-left corner's 3 x 5 texels on screen
    float topStripStart;  // where the top strip begins (the corner's width)
    int wholeTopTiles;    // tiles of 10 texels in the top strip before the cut one
    glm::vec2 cutP0, cutP1;
  };
  const TCase cases[] = {
      // 288 pixels of strip: 14 tiles of 20 and 8 pixels, 4 texels, of the last.
      {2, {6, 10}, 6, 14, {286, 0}, {294, 10}},
      // 216 pixels: 14 tiles of 15 and 6 pixels, 4 texels, of the last.
      {1.5f, {4.5f, 7.5f}, 4.5f, 14, {214.5f, 0}, {220.5f, 7.5f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    layout.Scale = TUiScale(c.scale);
    std::vector<TOverlayQuad> quads;
    layout.TileComponent("button_up", {0, 0}, {150 * c.scale, 50 * c.scale}, quads);
    ASSERT_FALSE(quads.empty());
    for (const TOverlayQuad& q : quads) {
      EXPECT_EQ(q.p1 - q.p0, c.scale * (q.uv1 - q.uv0)) << "a piece not at the scale";
    }
    // Corners last: the final quad is the bottom-right corner, flush with the control's edge.
    EXPECT_EQ(quads.back().p1, glm::vec2(150 * c.scale, 50 * c.scale));
    EXPECT_EQ(quads.back().p1 - quads.back().p0, c.corner);
    std::vector<TOverlayQuad> top;
    for (const TOverlayQuad& q : quads) {
      if (q.uv0.y == 31 && q.uv0.x >= 44 && q.uv0.x < 54) top.push_back(q);
    }
    ASSERT_EQ(top.size(), static_cast<std::size_t>(c.wholeTopTiles + 1));
    EXPECT_EQ(top[0].p0, glm::vec2(c.topStripStart, 0));
    EXPECT_EQ(top[0].uv1, glm::vec2(54, 36));
    EXPECT_EQ(top.back().p0, c.cutP0);
    EXPECT_EQ(top.back().p1, c.cutP1);
    EXPECT_EQ(top.back().uv1, glm::vec2(48, 36));
    glm::vec2 centreTopLeft, centreSize;
    layout.CenterRegion("button_up", {0, 0}, {150 * c.scale, 50 * c.scale}, centreTopLeft,
                        centreSize);
    EXPECT_EQ(centreTopLeft, c.corner);
    EXPECT_EQ(centreSize, glm::vec2(150, 50) * c.scale - 2.0f * c.corner);
  }
}

TEST_F(SkinFixture, PanelCornersAreDrawnOverTheNarrowerStripsAtTheirOwnSize) {
  // The panel's corners are 5 x 5 but its strips 4 deep: the corner comes last and wins.
  std::vector<TOverlayQuad> quads;
  layout.TileComponent("panel", {0, 0}, {300, 200}, quads);
  const TGUIElement* topLeft = Find(layout, "panel", TGUIAlignment::topLeft);
  const TGUIElement* bottomRight = Find(layout, "panel", TGUIAlignment::bottomRight);
  int lastCover00 = -1, lastCover44 = -1;
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const TOverlayQuad& q = quads[i];
    if (q.p0.x <= 4 && q.p0.y <= 4 && q.p1.x > 4 && q.p1.y > 4) lastCover44 = static_cast<int>(i);
    if (q.p0 == glm::vec2(0, 0)) lastCover00 = static_cast<int>(i);
  }
  ASSERT_GE(lastCover44, 0);
  EXPECT_EQ(quads[static_cast<std::size_t>(lastCover44)].uv0, topLeft->TopLeft);
  EXPECT_EQ(quads[static_cast<std::size_t>(lastCover00)].p1, glm::vec2(5, 5));
  EXPECT_EQ(quads.back().p0, glm::vec2(295, 195));
  EXPECT_EQ(quads.back().uv0, bottomRight->TopLeft);
}

// Where an element's rows (or columns) are each one colour, it is one piece along them, and the
// control looks as it does tiled: checked pixel by pixel against the tiling rule, drawn from the
// quads with nearest sampling, at scales 1 and 2.
TEST_F(SkinFixture, FlatElementsAreOnePieceThatShowsWhatTheirTilesWould) {
  TGLImage picture = Patterned(80, 100);
  const auto put = [&](int x, int y, std::uint8_t v) {
    for (int c = 0; c < 3; ++c) picture.Pixels[static_cast<std::size_t>((y * 80 + x) * 4 + c)] = v;
  };
  // The panel's top strip, (11, 62)-(40, 66), one colour a row; its left strip, (8, 65)-(12, 94),
  // one colour a column; its centre, (11, 65)-(40, 94), which overlaps both by a texel, one
  // colour. The rest stays patterned.
  for (int y = 62; y < 66; ++y) {
    for (int x = 11; x < 40; ++x) put(x, y, static_cast<std::uint8_t>(20 + y));
  }
  for (int y = 65; y < 94; ++y) {
    for (int x = 8; x < 12; ++x) put(x, y, static_cast<std::uint8_t>(150 + x));
  }
  for (int y = 65; y < 94; ++y) {
    for (int x = 11; x < 40; ++x) put(x, y, 90);
  }
  WriteFile(dir / "data/GUI/DefaultSkin.bmp", EncodeBmp24(picture));
  const TGLImage* skin = layout.Skin();
  ASSERT_NE(skin, nullptr);
  const auto texel = [&](glm::ivec2 t) {
    return skin->Pixels[static_cast<std::size_t>((t.y * 80 + t.x) * 4)];
  };
  using A = TGUIAlignment;
  for (const float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(::testing::Message() << "scale " << s);
    layout.Scale = TUiScale(s);
    const glm::ivec2 size(static_cast<int>(300 * s), static_cast<int>(200 * s));
    std::vector<TOverlayQuad> quads;
    layout.TileComponent("panel", {0, 0}, glm::vec2(size), quads);
    // The texel each pixel shows, the last quad over it winning, with nearest sampling.
    std::vector<int> shown(static_cast<std::size_t>(size.x * size.y), -1);
    for (const TOverlayQuad& q : quads) {
      for (int y = static_cast<int>(q.p0.y); y < static_cast<int>(q.p1.y); ++y) {
        for (int x = static_cast<int>(q.p0.x); x < static_cast<int>(q.p1.x); ++x) {
          const glm::vec2 f = (glm::vec2(x, y) + 0.5f - q.p0) / (q.p1 - q.p0);
          const glm::vec2 uv = q.uv0 + f * (q.uv1 - q.uv0);
          shown[static_cast<std::size_t>(y * size.x + x)] = texel(glm::ivec2(glm::floor(uv)));
        }
      }
    }
    // The tiling rule for the regions of the flat elements: the element repeated from the
    // region's top-left corner, a texel s pixels square. Strips 4 texels deep, corners 5.
    struct TRegion {
      A align;
      glm::ivec2 p0, p1;
    };
    const int e4 = static_cast<int>(4 * s), e5 = static_cast<int>(5 * s);
    const TRegion regions[] = {
        {A::center, {e4, e4}, {size.x - e4, size.y - e4}},
        {A::top, {e5, 0}, {size.x - e5, e4}},
        {A::left, {0, e5}, {e4, size.y - e5}},
        {A::bottom, {e5, size.y - e4}, {size.x - e5, size.y}},
    };
    for (const TRegion& r : regions) {
      // One piece for a flat element; the patterned bottom strip is tiled.
      const auto inside = [&](const TOverlayQuad& q) {
        return q.p0.x >= static_cast<float>(r.p0.x) && q.p0.y >= static_cast<float>(r.p0.y) &&
               q.p1.x <= static_cast<float>(r.p1.x) && q.p1.y <= static_cast<float>(r.p1.y);
      };
      const auto pieces = std::count_if(quads.begin(), quads.end(), inside);
      if (r.align == A::bottom) {
        EXPECT_GT(pieces, 1);
      } else {
        EXPECT_EQ(pieces, 1) << "pieces in region " << static_cast<int>(r.align);
      }
      const TGUIElement* e = Find(layout, "panel", r.align);
      const glm::ivec2 element = glm::ivec2(e->BottomRight - e->TopLeft);
      int wrong = 0;
      for (int y = r.p0.y; y < r.p1.y; ++y) {
        for (int x = r.p0.x; x < r.p1.x; ++x) {
          // Leave the strips' ends under the corners, drawn over them.
          if ((x < e5 || x >= size.x - e5) && (y < e5 || y >= size.y - e5)) continue;
          const glm::ivec2 t =
              glm::ivec2(e->TopLeft) + ((glm::ivec2(x, y) - r.p0) / static_cast<int>(s)) % element;
          if (shown[static_cast<std::size_t>(y * size.x + x)] != texel(t)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "pixels of region " << static_cast<int>(r.align);
    }
  }
}

TEST_F(SkinFixture, CenterRegionIsInsideTheBorderStrips) {
  struct TCase {
    const char* component;
    glm::vec2 topLeft, size, wantTopLeft, wantSize;
  };
  const TCase cases[] = {
      {"button_up", {100, 200}, {150, 50}, {103, 205}, {144, 40}},
      {"button_down", {0, 0}, {150, 50}, {3, 5}, {144, 41}},
      {"panel", {0, 663}, {1024, 105}, {4, 667}, {1016, 97}},
      {"panel", {0, 0}, {5, 5}, {4, 4}, {0, 0}},
  };
  for (const TCase& c : cases) {
    glm::vec2 tl, size;
    layout.CenterRegion(c.component, c.topLeft, c.size, tl, size);
    EXPECT_EQ(tl, c.wantTopLeft) << c.component;
    EXPECT_EQ(size, c.wantSize) << c.component;
  }
}

TEST_F(SkinFixture, ValidPictureLoadsOnceAndIsFoundThroughBackslashes) {
  const TGLImage* skin = layout.Skin();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->Width, 80);
  EXPECT_EQ(skin->Height, 100);
  EXPECT_EQ(layout.Skin(), skin);
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SkinFixture, PictureBesideTheExecutableIsUsedWhenNotInTheCurrentFolder) {
  std::error_code ec;
  const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  ASSERT_FALSE(ec);
  const std::string sub = "vantrel_skin_beside_" + std::to_string(::getpid());
  WriteFile(exeDir / sub / "Skin.bmp", EncodeBmp24(Plain(9, 7)));
  layout.SkinFileName = sub + "\\Skin.bmp";
  const TGLImage* skin = layout.Skin();
  fs::remove_all(exeDir / sub);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->Width, 9);
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SkinFixture, UnusablePictureIsReportedOnceAndControlsGetPlainQuads) {
  const std::vector<std::uint8_t> valid = EncodeBmp24(Plain(4, 4));
  auto edited = [&](const std::function<void(std::vector<std::uint8_t>&)>& edit) {
    std::vector<std::uint8_t> b = valid;
    edit(b);
    return b;
  };
  auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"truncated", edited([](auto& b) { b.resize(b.size() - 20); })},
      {"truncated header", edited([](auto& b) { b.resize(30); })},
      {"wrong magic", edited([](auto& b) { b[1] = 'X'; })},
      {"absurd width", edited([&](auto& b) { put32(b, 18, 0x40000000u); })},
      {"absurd height", edited([&](auto& b) { put32(b, 22, 0x7FFFFFFFu); })},
      {"offset beyond the end", edited([&](auto& b) { put32(b, 10, 100000u); })},
      {"zero size", {}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    WriteFile(dir / "data/GUI/DefaultSkin.bmp", bytes);
    TGLGuiLayout gui;
    AddDefaultSkinComponents(gui);
    gui.SkinFileName = "data/GUI\\DefaultSkin.bmp";
    gui.ReadsWorkingFolder = true;
    TRecordingReport report;
    gui.ErrorReport = &report;
    std::vector<TOverlayQuad> up, down, panel;
    gui.TileComponent("button_up", {10, 20}, {150, 50}, up);
    gui.TileComponent("button_down", {10, 20}, {150, 50}, down);
    gui.TileComponent("panel", {0, 0}, {640, 105}, panel);
    EXPECT_EQ(gui.Skin(), nullptr);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "Could not open file: data/GUI\\DefaultSkin.bmp");
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(up[0].p0, glm::vec2(10, 20));
    EXPECT_EQ(up[0].p1, glm::vec2(160, 70));
    EXPECT_EQ(up[0].uv0, glm::vec2(-1));
    EXPECT_EQ(up[0].uv1, glm::vec2(-1));
    // Light faces, a pressed button darker than a raised one.
    const auto lum = [](glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    EXPECT_GT(lum(panel[0].color), 0.6f);
    EXPECT_GT(lum(up[0].color), 0.6f);
    EXPECT_LT(lum(down[0].color), lum(up[0].color));
  }
}

// The skin is read through the layout's file layer: a valid picture that cannot be read (a
// failing disk) is reported as one that is missing or damaged would be.
// A skin installed as a link to the picture (a packager's or the player's own) is the picture.
TEST_F(SkinFixture, PictureReachedThroughALinkIsLoaded) {
  fs::rename(dir / "data/GUI/DefaultSkin.bmp", dir / "skin-elsewhere.bmp");
  fs::create_symlink(dir / "skin-elsewhere.bmp", dir / "data/GUI/DefaultSkin.bmp");
  const TGLImage* skin = layout.Skin();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->Width, 80);
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SkinFixture, PictureThatCannotBeReadIsReportedOnce) {
  test_support::TFaultyFileLayer files;
  files.failing = test_support::TFileCall::openForReading;
  layout.Files = &files;
  EXPECT_EQ(layout.Skin(), nullptr);
  EXPECT_EQ(layout.Skin(), nullptr);
  EXPECT_EQ(files.failures, 1);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0], "Could not open file: data/GUI\\DefaultSkin.bmp");
}

// A valid picture smaller than the skin was made for: what lies within it is drawn from it, the
// regions whose elements lie outside it in the control's plain colour, and the control is still
// covered, pixel for pixel, without a message.
TEST_F(SkinFixture, ElementsOutsideASmallPictureAreDrawnInPlainColour) {
  struct Case {
    int width, height;
    std::vector<std::string> textured, plain;
  };
  const Case cases[] = {
      {1, 1, {}, {"panel", "button_up", "button_down"}},
      {60, 100, {"panel", "button_up"}, {"button_down"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    WriteFile(dir / "data/GUI/Small.bmp", EncodeBmp24(Plain(c.width, c.height)));
    TGLGuiLayout gui;
    AddDefaultSkinComponents(gui);
    gui.SkinFileName = "data/GUI/Small.bmp";
    gui.ReadsWorkingFolder = true;
    TRecordingReport report;
    gui.ErrorReport = &report;
    TGLGuiLayout none;
    AddDefaultSkinComponents(none);
    none.SkinFileName = "data/GUI/Missing.bmp";
    none.ReadsWorkingFolder = true;
    none.ErrorReport = &report;
    const glm::vec2 origin(10, 20), size(150, 50);
    auto draw = [&](TGLGuiLayout& target, const std::string& name) {
      std::vector<TOverlayQuad> quads;
      target.TileComponent(name, origin, size, quads);
      return quads;
    };
    for (const std::string& name : c.plain) {
      const glm::vec4 plainColour = draw(none, name).at(0).color;
      const std::vector<TOverlayQuad> quads = draw(gui, name);
      std::vector<int> hits(static_cast<std::size_t>(size.x * size.y), 0);
      for (const TOverlayQuad& q : quads) {
        EXPECT_EQ(q.uv0, glm::vec2(-1)) << name;
        EXPECT_EQ(q.uv1, glm::vec2(-1)) << name;
        EXPECT_EQ(q.color, plainColour) << name;
        EXPECT_GE(q.p0.x, origin.x);
        EXPECT_GE(q.p0.y, origin.y);
        EXPECT_LE(q.p1.x, origin.x + size.x);
        EXPECT_LE(q.p1.y, origin.y + size.y);
        for (int y = static_cast<int>(q.p0.y); y < static_cast<int>(q.p1.y); ++y) {
          for (int x = static_cast<int>(q.p0.x); x < static_cast<int>(q.p1.x); ++x) {
            ++hits[static_cast<std::size_t>((y - 20) * 150 + (x - 10))];
          }
        }
      }
      EXPECT_EQ(std::count(hits.begin(), hits.end(), 0), 0) << name << ": pixels left bare";
    }
    for (const std::string& name : c.textured) {
      for (const TOverlayQuad& q : draw(gui, name)) {
        EXPECT_GE(q.uv0.x, 0.0f) << name;
        EXPECT_LE(q.uv1.x, static_cast<float>(c.width)) << name;
        EXPECT_LE(q.uv1.y, static_cast<float>(c.height)) << name;
      }
    }
    EXPECT_NE(gui.Skin(), nullptr);
    // Only the picture that is really missing is reported.
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"Could not open file: data/GUI/Missing.bmp"});
  }
}

TEST_F(SkinFixture, MissingPictureIsReportedOnceWithThePathAsGiven) {
  layout.SkinFileName = "data/GUI\\Missing.bmp";
  std::vector<TOverlayQuad> quads;
  for (int frame = 0; frame < 3; ++frame) layout.TileComponent("panel", {0, 0}, {50, 50}, quads);
  EXPECT_EQ(layout.Skin(), nullptr);
  EXPECT_EQ(errors.messages,
            std::vector<std::string>{"Could not open file: data/GUI\\Missing.bmp"});
  EXPECT_EQ(quads.size(), 3u);
}

// An installed game must not take a picture from the folder it was started in; a build tree
// (and these tests) may.
TEST_F(SkinFixture, TheWorkingFolderIsSearchedOnlyWhenAsked) {
  for (const bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "reads the working folder" : "does not");
    TGLGuiLayout gui;
    AddDefaultSkinComponents(gui);
    gui.SkinFileName = "data/GUI\\DefaultSkin.bmp";
    gui.ReadsWorkingFolder = reads;
    TRecordingReport report;
    gui.ErrorReport = &report;
    EXPECT_EQ(gui.Skin() != nullptr, reads);
    EXPECT_EQ(report.messages.size(), reads ? 0u : 1u);
  }
}

TEST_F(SkinFixture, UnknownComponentOrEmptyControlDrawsNothing) {
  std::vector<TOverlayQuad> quads;
  layout.TileComponent("checkbox_checked", {0, 0}, {50, 50}, quads);
  layout.TileComponent("panel", {0, 0}, {0, 50}, quads);
  layout.TileComponent("panel", {0, 0}, {50, -1}, quads);
  EXPECT_TRUE(quads.empty());
}

// The committed artwork: every element inside the picture, strips and centres that repeat
// without a seam, and faces light enough for black captions.
struct CommittedSkin : ::testing::Test {
  TGLImage skin;
  TGLGuiLayout gui;
  CommittedSkin() {
    AddDefaultSkinComponents(gui);
    EXPECT_EQ(LoadBmpFile(PosixFileLayer(), VANTREL_SOURCE_DIR "/data/GUI/DefaultSkin.bmp", skin),
              TFileStatus::ok);
  }
  glm::ivec3 At(int x, int y) const {
    const std::uint8_t* p = &skin.Pixels[static_cast<std::size_t>((y * skin.Width + x) * 4)];
    return {p[0], p[1], p[2]};
  }
};

TEST_F(CommittedSkin, ElementsLieInsideAndRepeatSeamlessly) {
  using A = TGUIAlignment;
  for (const auto& [name, component] : gui.Components) {
    for (const TGUIElement& e : component.Elements) {
      SCOPED_TRACE(name + " element " + std::to_string(static_cast<int>(e.Align)));
      const int x0 = static_cast<int>(e.TopLeft.x), y0 = static_cast<int>(e.TopLeft.y);
      const int x1 = static_cast<int>(e.BottomRight.x), y1 = static_cast<int>(e.BottomRight.y);
      ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= skin.Width && y1 <= skin.Height);
      const bool repeatsAcross = e.Align == A::top || e.Align == A::bottom || e.Align == A::center;
      const bool repeatsDown = e.Align == A::left || e.Align == A::right || e.Align == A::center;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          if (repeatsAcross) {
            ASSERT_EQ(At(x, y), At(x0, y)) << x << ", " << y;
          }
          if (repeatsDown) {
            ASSERT_EQ(At(x, y), At(x, y0)) << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST_F(CommittedSkin, FacesAreLightAndThePressedButtonIsDarker) {
  const auto face = [&](const char* component) {
    const glm::vec2 p = Find(gui, component, TGUIAlignment::center)->TopLeft;
    const glm::ivec3 c = At(static_cast<int>(p.x), static_cast<int>(p.y));
    return 0.2126f * static_cast<float>(c.r) + 0.7152f * static_cast<float>(c.g) +
           0.0722f * static_cast<float>(c.b);
  };
  EXPECT_GT(face("panel"), 170.0f);
  EXPECT_GT(face("button_up"), 170.0f);
  EXPECT_GT(face("button_down"), 150.0f);
  EXPECT_LT(face("button_down"), face("button_up") - 20.0f);
}

}  // namespace
}  // namespace vantrel
