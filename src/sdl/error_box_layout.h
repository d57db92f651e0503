// The error box drawn in the game's own window: where its parts go and the draw data that shows
// them, with the engine's fonts and the GL backend's overlay quads (no window system here).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/draw_data.h"
#include "engine/ui_scale.h"

namespace vantrel {

class TGLWindowsBitmapFont;

// `text` broken into lines no wider than `width` as `measure` gives a line's width: each line as
// many whole words as fit, a word wider than a line (a file's path) cut into lines after a slash
// or hyphen where it has one, and the text's own line breaks kept.
std::vector<std::string> WrappedLines(std::string_view text, float width,
                                      const std::function<float(std::string_view)>& measure);

// The box over a view of viewWidth x viewHeight pixels: a caption bar with the title, the message
// in lines below it, an "OK" button centred at the bottom; centred in the view, at most 520
// pixels wide at scale 1 and never wider than the view less a margin.
struct TErrorBoxLayout {
  TScreenRect panel, caption, button;
  float lineSpacing = 0.0f;
  glm::vec2 titleOrigin{0.0f}, textOrigin{0.0f}, okOrigin{0.0f};
  std::vector<std::string> lines;
};
TErrorBoxLayout LayOutErrorBox(int viewWidth, int viewHeight, TUiScale scale,
                               TGLWindowsBitmapFont& font, const std::string& text);

// Whether view pixel (x, y) is on the box's button.
bool OnOkButton(const TErrorBoxLayout& layout, int x, int y);

// The frame that shows the box over a plain backdrop, drawn whole, into `out` (cleared first).
void ErrorBoxDrawData(const TErrorBoxLayout& layout, int viewWidth, int viewHeight,
                      TGLWindowsBitmapFont& font, const std::string& title, TDrawData& out);

// The colours of the box, which the tests look for on screen.
inline constexpr glm::vec4 kErrorBackdrop{0.10f, 0.12f, 0.18f, 1.0f};
inline constexpr glm::vec4 kErrorPanel{0.75f, 0.75f, 0.75f, 1.0f};  // clSilver
inline constexpr glm::vec4 kErrorCaption{0.0f, 0.0f, 0.5f, 1.0f};   // clNavy
inline constexpr glm::vec4 kErrorButton{0.88f, 0.88f, 0.88f, 1.0f};
inline constexpr glm::vec4 kErrorEdge{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr glm::vec4 kErrorText{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr glm::vec4 kErrorTitle{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace vantrel
