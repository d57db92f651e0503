// Each view of the game (menu, placement, battle with the flame, game over) at 1024x768 and
// 1920x1080, drawn by the real renderer and compared with pictures kept in tests/data/views.
// Set VANTREL_RECORD_VIEWS=1 to write the pictures again from the current renderer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/posix_score_store.h"
#include "form_fixture.h"
#include "game/shots.h"
#include "render_fixture.h"
#include "sized_form.h"

namespace vantrel::test_support {
namespace {

// Pixels are tightly packed, three bytes each and width * 3 per row with no padding; the saving,
// loading and comparing code index rgb on that assumption.
struct TPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
};

// Kept compact: each byte as the difference from the same channel of the pixel on its left
// (smooth shading becomes runs of small numbers), then deflated.
bool SavePicture(const std::string& path, const TPicture& p) {
  std::vector<std::uint8_t> delta(p.rgb.size());
  const std::size_t row = static_cast<std::size_t>(p.width) * 3;
  for (std::size_t i = 0; i < p.rgb.size(); ++i) {
    // The first pixel of each row is stored as it is, so no row depends on the one above.
    // Differences wrap modulo 256: 250 followed by 3 stores 9, and on loading 250 + 9 wraps back
    // to 3.
    delta[i] = static_cast<std::uint8_t>(p.rgb[i] - (i % row >= 3 ? p.rgb[i - 3] : 0));
  }
  // compressBound() gives the worst-case size for the buffer; compress2() then replaces packedSize
  // with the bytes really used, and that count is what gets written below.
  uLongf packedSize = compressBound(delta.size());
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, delta.data(), delta.size(), 9) != Z_OK) return false;
  std::ofstream out(path, std::ios::binary);
  // Three 32-bit words in the host's byte order: a tag that LoadPicture() checks, then the width
  // and the height it needs to size its buffer.
  const std::uint32_t header[3] = {0x46455256u, static_cast<std::uint32_t>(p.width),
                                   static_cast<std::uint32_t>(p.height)};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packedSize));
  return static_cast<bool>(out);
}

// Returns false for a file that is missing, too short for its header, wrongly tagged, or whose
// data does not inflate to exactly width * height * 3 bytes. After a false return p may already
// hold the size from the header, so its contents are not to be used.
bool LoadPicture(const std::string& path, TPicture& p) {
  std::ifstream in(path, std::ios::binary);
  std::uint32_t header[3] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[0] != 0x46455256u) {
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> packed((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  p.width = static_cast<int>(header[1]);
  p.height = static_cast<int>(header[2]);
  p.rgb.assign(static_cast<std::size_t>(p.width) * p.height * 3, 0);
  uLongf size = p.rgb.size();
  // Data too long for the buffer makes uncompress() fail, but data too short still gives Z_OK with
  // a smaller size, hence the second check.
  if (uncompress(p.rgb.data(), &size, packed.data(), packed.size()) != Z_OK ||
      size != p.rgb.size()) {
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(p.width) * 3;
  // Undone in place and in ascending order, because each byte adds the already restored byte three
  // before it: stored 10, 5, 2 in one channel become 10, 15, 17.
  for (std::size_t i = 0; i < p.rgb.size(); ++i) {
    if (i % row >= 3) p.rgb[i] = static_cast<std::uint8_t>(p.rgb[i] + p.rgb[i - 3]);
  }
  return true;
}

enum class TView { Menu, Placement, Battle, GameOver };

struct TViewCase {
  std::string name;
  TView view;
  int width, height;
};
// Found by googletest through argument lookup, so a failing case is reported by its name rather
// than as raw bytes.
void PrintTo(const TViewCase& c, std::ostream* os) {
  *os << c.name;
}

// Pixels within two pixels of a line's edge: where anti-aliasing changes the picture. Each
// line lands where its ends are projected (the pull towards the eye keeps them on their
// pixels), with square caps half its width long.
std::vector<bool> LineBand(const TDrawData& d) {
  // One flag per pixel, in rows from the top like TPicture::rgb, so that byte i of a picture
  // belongs to flag i / 3.
  std::vector<bool> band(static_cast<std::size_t>(d.viewWidth) * d.viewHeight, false);
  const glm::mat4 vp = d.projection * d.view;
  // Projects a world point to pixels. The y axis is flipped because clip space points up while
  // rows count down: the centre of a 1024x768 view lands at (512, 384).
  const auto screen = [&](glm::vec3 p) {
    const glm::vec4 c = vp * glm::vec4(p, 1.0f);
    return glm::vec2((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(d.viewWidth),
                     (1.0f - c.y / c.w) * 0.5f * static_cast<float>(d.viewHeight));
  };
  for (const TSegment& s : d.segments) {
    const glm::vec2 a = screen(s.p0), b = screen(s.p1);
    const float reach = 0.5f * s.width + 2.0f;
    const glm::vec2 lo = glm::floor(glm::min(a, b) - reach), hi = glm::ceil(glm::max(a, b) + reach);
    // A segment whose ends fall on one point has no direction to normalize; the x axis stands in
    // and the band becomes a square around the point.
    const glm::vec2 dir = glm::length(b - a) > 1e-6f ? glm::normalize(b - a) : glm::vec2(1, 0);
    const float len = glm::length(b - a);
    for (int y = std::max(0, static_cast<int>(lo.y));
         y < std::min(d.viewHeight, static_cast<int>(hi.y)); ++y) {
      for (int x = std::max(0, static_cast<int>(lo.x));
           x < std::min(d.viewWidth, static_cast<int>(hi.x)); ++x) {
        // Tests the pixel's centre relative to a. For a line from (10, 20) to (30, 20) of width 2,
        // reach is 3; pixel (32, 22) gives along 22.5 (limit 23) and across 2.5, so it is marked.
        const glm::vec2 p = glm::vec2(x, y) + 0.5f - a;
        const float along = glm::dot(p, dir), across = std::abs(dir.x * p.y - dir.y * p.x);
        if (along >= -reach && along <= len + reach && across <= reach) {
          band[static_cast<std::size_t>(y) * d.viewWidth + x] = true;
        }
      }
    }
  }
  return band;
}

class ViewPictures : public ::testing::TestWithParam<TViewCase> {
 protected:
  void SetUp() override {
    const TViewCase& c = GetParam();
    h_ = std::make_unique<TSizedForm>(c.width, c.height);
    form_ = h_->form.get();
    // A fatal failure in SetUp() keeps googletest from running the test body, so Reach() does not
    // drive a form without a working viewer.
    ASSERT_TRUE(form_->GLSceneViewer.IsActive());
    ASSERT_EQ(form_->GLSceneViewer.Width, c.width);
  }
  void Frame() { h_->Frame(); }
  void ClickCell(int X, int Y) { h_->ClickCell(X, Y); }

  // Drives the form into the view and draws it.
  void Reach(TView view) {
    TForm1& f = *form_;
    Frame();
    switch (view) {
      case TView::Menu:
        break;
      case TView::Placement: {
        f.NewGameMouseUp(f.NewGame, TMouseButton::mbLeft, 0, 0, 0);
        Frame();
        ClickCell(2, 2);
        ClickCell(5, 8);
        // The hover outline around the ship on offer at (4, 6).
        const glm::ivec2 p = CellCentrePixel(f, 4, 6);
        f.GLSceneViewerMouseMove(0, p.x, p.y);
        Frame();
        break;
      }
      case TView::Battle:
        h_->PlaceFleet();
        // The turn, the timer and the clock reading must all be set before Frame(), which plays
        // the computer's shot from them.
        f.players[1].myTurn = false;
        f.players[2].myTurn = true;
        f.turnTimer = 0.0f;
        h_->timeOfDay.ms = h_->ReadingForComputerHit();
        Frame();
        // The flame burns on the hit cell, steady, while the computer waits.
        f.turnTimer = 100.0f;
        for (int i = 0; i < kFlameFrames; ++i) Frame();
        break;
      case TView::GameOver:
        h_->PlaceFleet();
        f.players[1].myTurn = false;
        f.players[2].myTurn = true;
        f.turnTimer = 0.0f;
        // With a single cell left, the one hit played by the next frame ends the game.
        f.players[1].cellsLeft = 1;
        h_->timeOfDay.ms = h_->ReadingForComputerHit();
        Frame();
        for (int i = 0; i < 5; ++i) Frame();
        break;
    }
    f.GLSceneViewer.Backend()->Render(f.GLSceneViewer);
  }

  static constexpr int kFlameFrames = 60;

  // Owns the form; form_ is a borrowed pointer into it.
  std::unique_ptr<TSizedForm> h_;
  TForm1* form_ = nullptr;
};

TEST_P(ViewPictures, EachViewLooksAsItDidBeforeOutsideTheLines) {
  const TViewCase& c = GetParam();
  Reach(c.view);
  TPicture now{c.width, c.height, h_->backend->ReadRgb()};
  const std::string path =
      std::string(VANTREL_SOURCE_DIR) + "/tests/data/views/" + c.name + ".vref";
  if (std::getenv("VANTREL_RECORD_VIEWS") != nullptr) {
    ASSERT_TRUE(SavePicture(path, now));
    // Skipping leaves the test here, so a recording run is not reported as a passed comparison.
    GTEST_SKIP() << "recorded " << path;
  }
  TPicture then;
  ASSERT_TRUE(LoadPicture(path, then)) << path;
  // The sizes must match before the loop below, which indexes both pictures by the length of the
  // new one.
  ASSERT_EQ(then.width, now.width);
  ASSERT_EQ(then.height, now.height);
  const std::vector<bool> band = LineBand(form_->GLSceneViewer.DrawData());
  int differing = 0, first = -1;
  for (std::size_t i = 0; i < now.rgb.size(); ++i) {
    if (band[i / 3]) continue;
    // Both bytes are promoted to int, so the difference cannot wrap. One step of rounding is
    // allowed: 100 against 101 passes, 100 against 102 counts. Channels are counted, so one pixel
    // can add up to three.
    if (std::abs(now.rgb[i] - then.rgb[i]) > 1) {
      if (first < 0) first = static_cast<int>(i / 3);
      ++differing;
    }
  }
  // first is a pixel index: at a width of 1024, 2053 is reported as (5, 2).
  EXPECT_EQ(differing, 0) << "first at (" << first % c.width << ", " << first / c.width << ")";
  if (const char* dump = std::getenv("VANTREL_DUMP_VIEWS")) {
    SavePicture(std::string(dump) + "/" + c.name + ".vref", now);
  }
}

// Each name is also the stem of the picture's file, so a renamed or added case needs its picture
// recorded before it can pass.
INSTANTIATE_TEST_SUITE_P(
    Views, ViewPictures,
    ::testing::Values(TViewCase{"menu_1024x768", TView::Menu, 1024, 768},
                      TViewCase{"placement_1024x768", TView::Placement, 1024, 768},
                      TViewCase{"battle_1024x768", TView::Battle, 1024, 768},
                      TViewCase{"gameover_1024x768", TView::GameOver, 1024, 768},
                      TViewCase{"menu_1920x1080", TView::Menu, 1920, 1080},
                      TViewCase{"placement_1920x1080", TView::Placement, 1920, 1080},
                      TViewCase{"battle_1920x1080", TView::Battle, 1920, 1080},
                      TViewCase{"gameover_1920x1080", TView::GameOver, 1920, 1080}),
    TByName());

}  // namespace
}  // namespace vantrel::test_support
