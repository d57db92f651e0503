// A headless main form for tests: fixed clocks, a recording error report and a viewer backend
// without a window whose pick hits the seas' plane analytically.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "fake_clocks.h"
#include "game/score_store.h"

namespace vantrel::test_support {

class TRecordingErrors final : public IErrorReport {
 public:
  void Report(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

// No window: a fixed screen size, and a pick that intersects the pixel's ray with the plane of
// the seas (world y = 0), or gives the far point where the ray misses it.
class THeadlessBackend final : public IViewerBackend {
 public:
  THeadlessBackend(int w, int h) : width_(w), height_(h) {}
  void DesktopMode(int& w, int& h, int& bpp) override {
    w = width_;
    h = height_;
    bpp = 24;
  }
  void Open(TGLFullScreenViewer&) override { open_ = true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Render(TGLFullScreenViewer&) override {}
  void PumpEvents(TGLFullScreenViewer&) override {}
  void Present() override {}
  glm::vec3 PixelToWorld(TGLFullScreenViewer& viewer, int x, int y) override;
  // When set, every pick gives this point instead.
  std::optional<glm::vec3> forcedPick;

 private:
  int width_, height_;
  bool open_ = false;
};

// Files in memory, keyed by path; a read or a replace can be made to fail.
class TMemoryScoreStore final : public IScoreStore {
 public:
  TFileContents ReadWholeFile(const std::string& path) override;
  TFileStatus ReplaceFile(const std::string& path, std::string_view contents) override;
  std::map<std::string, std::string> files;
  bool failReads = false;
  bool failReplaces = false;
  int replaces = 0;
};

// The pixel at the centre of cell (X, Y) of the seas, as the form's viewer shows it.
glm::ivec2 CellCentrePixel(const TForm1& form, int X, int Y);

// Places the test fleet by clicks on cells of the player's sea: small ships in row 1, medium
// from (1, 3), (1, 5), (1, 7), large centred on (6, 3) and (6, 5), gigantic from (9, 9) back to
// (6, 9), with a frame after each class.
void ClickTestFleet(const std::function<void(int, int)>& clickCell,
                    const std::function<void()>& frame);

// A time of day from which the computer's next shot falls on a cell of the player's sea that is
// a ship (hit) or open water (miss) and not shot before. Searches from `from` on.
std::uint32_t ReadingForComputerShot(const TForm1& form, bool hit, std::uint32_t from = 1000);

struct TFormHarness {
  // The form keeps its scores in `scores` below, in folder "/game", unless another store and
  // folder are given.
  explicit TFormHarness(int width = 1024, int height = 768, IScoreStore* store = nullptr,
                        std::string scoreFolder = "/game", TUiScale scale = {});
  // A form whose controls and texts are drawn at `scale`.
  TFormHarness(int width, int height, TUiScale scale)
      : TFormHarness(width, height, nullptr, "/game", scale) {}
  ~TFormHarness();

  // One turn of the program's loop, dt seconds after the last: the viewer draws (nothing, here)
  // and counts the frame, then the frame clock runs one frame.
  void Frame(double dt = 0.016);
  // The pixel at the centre of cell (X, Y) of the seas.
  glm::ivec2 CellPixel(int X, int Y) const;

  // "Start New Game" and the first frame of the placement.
  void StartGame();
  // Moves the mouse onto cell (X, Y), presses and releases the button there.
  void ClickCell(int X, int Y, TMouseButton button = TMouseButton::mbLeft);
  // A key pressed and released, as the window delivers it.
  void PressKey(int key, TShiftState shift = 0);
  // From the menu to the battle: a whole fleet placed by clicks (small ships in row 1, medium
  // from (1, 3), (1, 5), (1, 7), large centred on (6, 3) and (6, 5), gigantic from (9, 9) back to
  // (6, 9)), and the frame that ends the placement.
  void PlaceFleetAndStartBattle();
  // A time of day from which the computer's next shot falls on a cell of the player's sea that
  // is a ship (hit) or open water (miss) and not shot before. Searches from `from` on.
  std::uint32_t ReadingForComputerShot(bool hit, std::uint32_t from = 1000) const;

  TFakeFrameClock clock;
  TFakeTimeOfDay timeOfDay;
  TRecordingErrors errors;
  TMemoryScoreStore scores;
  THeadlessBackend* backend = nullptr;
  std::unique_ptr<TForm1> form;
};

}  // namespace vantrel::test_support
