// Head-up texts and skinned controls (panel, button, label): settings, skin and mouse routing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/input_events.h"
#include "engine/overlay_quad.h"
#include "engine/scene_object.h"
#include "engine/ui_scale.h"

namespace vantrel {

using TMouseEvent = std::function<void(TGLBaseSceneObject* sender, TMouseButton button,
                                       TShiftState shift, int x, int y)>;

// A text drawn in screen pixels, its first line's top-left corner at (Position.x, Position.y),
// left-aligned and hanging down from there.
class TGLHUDText : public TGLBaseSceneObject {
 public:
  explicit TGLHUDText(std::string name = {})
      : TGLBaseSceneObject(TObjectKind::hudText, std::move(name)) {}
  std::string Text;
  TGLWindowsBitmapFont* BitmapFont = nullptr;
  glm::vec4 ModulateColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Where a skin element goes in a control.
enum class TGUIAlignment : std::uint8_t {
  topLeft,
  top,
  topRight,
  left,
  center,
  right,
  bottomLeft,
  bottom,
  bottomRight,
};

// A rectangle of the skin picture, corners in pixels from the picture's top-left corner.
struct TGUIElement {
  TGUIAlignment Align = TGUIAlignment::center;
  glm::vec2 TopLeft{0.0f, 0.0f};
  glm::vec2 BottomRight{0.0f, 0.0f};
};

struct TGUIComponent {
  std::vector<TGUIElement> Elements;
};

// Whether each row of an element's texels is one colour (x: the element looks the same however
// far it is repeated along x) and whether each column is (y).
struct TElementFlatness {
  bool x = false;
  bool y = false;
};

class IErrorReport;
class IFileLayer;

// The skin: named components of elements cut from one picture. The picture is read when it is
// first needed; a picture that cannot be read is reported once and the controls are then drawn
// in plain colours.
class TGLGuiLayout {
 public:
  std::map<std::string, TGUIComponent> Components;
  // Relative to the current directory when ReadsWorkingFolder is set, and to each of the
  // program's data folders (DataFolders()); '/' and '\\' both separate folders.
  std::string SkinFileName;
  // Whether the current directory is searched first. Only a program run from its build tree
  // does: an installed game must not pick up whatever data/ lies in the folder it starts in.
  bool ReadsWorkingFolder = false;
  // Where an unusable skin picture is reported; standard error when none is set.
  IErrorReport* ErrorReport = nullptr;
  // Through which the skin picture is read; the real files when none is set.
  IFileLayer* Files = nullptr;
  // Each element is drawn at its own size times this factor, and the captions' offsets grow
  // with it.
  TUiScale Scale;

  // The skin picture, or nullptr when it could not be read (reported once).
  const TGLImage* Skin();
  // Appends the quads that draw component `name` over the rectangle by the nine-region rule.
  // Without a picture, appends one plain quad with no texture (Uv0 == Uv1 == (-1, -1)).
  void TileComponent(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                     std::vector<TOverlayQuad>& out);
  // The rectangle the centre element fills (inside the border strips).
  void CenterRegion(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                    glm::vec2& centerTopLeft, glm::vec2& centerSize) const;

 private:
  // The flatness of an element of the skin picture, worked out the first time it is tiled.
  TElementFlatness Flatness(const TGUIElement& e, const TGLImage& picture);

  bool loadAttempted_ = false;
  std::shared_ptr<TGLImage> skin_;
  std::map<std::array<float, 4>, TElementFlatness> flatness_;
};

// Fills `layout` with the skin components the controls use: "panel", "button_up" and
// "button_down", cut from the default skin picture.
void AddDefaultSkinComponents(TGLGuiLayout& layout);

// Base of panels, buttons and labels. Left and Top are Position.x and Position.y, in screen
// pixels, absolute: moving a panel does not move the controls inside it.
class TGLBaseControl : public TGLBaseSceneObject {
 public:
  TGLBaseControl(TObjectKind kind, std::string name) : TGLBaseSceneObject(kind, std::move(name)) {}

  float Left() const { return Position.x; }
  float Top() const { return Position.y; }
  void SetLeft(float v) { Position.x = v; }
  void SetTop(float v) { Position.y = v; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetWidth(float v) { width_ = v; }
  void SetHeight(float v) { height_ = v; }

  std::string Caption;
  TGLWindowsBitmapFont* BitmapFont = nullptr;
  glm::vec4 DefaultColor{0.0f, 0.0f, 0.0f, 1.0f};
  TGLGuiLayout* GuiLayout = nullptr;
  std::string GuiLayoutName;
  // Kept as the form's record of its settings; every control is drawn from its current settings
  // in every frame, so there are no deferred changes to settle and nothing reads this.
  bool RedrawAtOnce = false;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseEvent OnMouseMove;

  // Each answers whether this control took the event: it must be visible (and every control
  // above it) and the pixel inside its rectangle. It offers the event to its child controls
  // from the last to the first and handles it itself only when none took it.
  bool MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseMove(TShiftState shift, int x, int y);

  bool Contains(int x, int y) const;

 protected:
  virtual void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void HandleMouseMove(TShiftState shift, int x, int y);

 private:
  enum class TMouseKind { down, up, move };
  bool Route(TMouseKind kind, TMouseButton button, TShiftState shift, int x, int y);
  bool AcceptsAt(int x, int y) const;

  float width_ = 50.0f;
  float height_ = 50.0f;
};

class TGLPanel : public TGLBaseControl {
 public:
  explicit TGLPanel(std::string name = {}) : TGLBaseControl(TObjectKind::panel, std::move(name)) {}
};

// A panel that shows GuiLayoutNamePressed while pressed and draws its caption centred.
class TGLButton : public TGLBaseControl {
 public:
  // The caption is centred in the skin's centre region, this many pixels higher.
  static constexpr float kCaptionRaise = 2.0f;

  explicit TGLButton(std::string name = {})
      : TGLBaseControl(TObjectKind::button, std::move(name)) {}
  std::string GuiLayoutNamePressed;
  // The next three are kept as the form's record; nothing reads them: buttons are neither
  // grouped nor latched, and the caption keeps its colour when focused.
  glm::vec4 FocusedColor{0.0f, 0.0f, 0.0f, 1.0f};
  int Group = -1;
  bool AllowUp = false;
  bool Pressed = false;
  // Chosen from the keyboard: drawn like a pressed button, so the player sees which one the
  // keyboard will press.
  bool Focused = false;

 protected:
  void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
};

// Draws no skin, only its caption, which is not clipped to its rectangle.
class TGLLabel : public TGLBaseControl {
 public:
  // The caption starts this far in from the left edge, centred vertically and this many pixels
  // higher.
  static constexpr float kCaptionIndent = 8.0f;
  static constexpr float kCaptionRaise = 1.0f;

  explicit TGLLabel(std::string name = {}) : TGLBaseControl(TObjectKind::label, std::move(name)) {}
};

inline bool IsControl(const TGLBaseSceneObject* o) {
  const TObjectKind k = o->Kind();
  return k == TObjectKind::panel || k == TObjectKind::button || k == TObjectKind::label;
}

}  // namespace vantrel
