// Layout and draw data of the error box in the game's window.
#include "sdl/error_box_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/bitmap_font.h"

namespace vantrel {
namespace {

// Places the parts of an error box in view pixels and turns them into overlay quads.
// LayOutErrorBox wraps the message with the font's own measurements, then sizes the panel from the
// number of lines. ErrorBoxDrawData draws from that layout and needs the same font, since line
// breaks, spacing and the label's place were measured with it. OnOkButton tests the very rectangle
// that is drawn, so picture and clicks agree. Nothing is kept between calls: another view size,
// scale or text needs a new layout.
constexpr float kMaxWidth = 520.0f;  // at scale 1
constexpr float kMargin = 16.0f;     // between the box and the view's edges
constexpr float kPad = 16.0f;        // inside the box
constexpr float kButtonWidth = 96.0f;
constexpr float kEdge = 1.0f;

// Rounds each edge by itself, not a size, so rectangles given the same coordinate, such as panel
// and caption, meet on the same pixel.
TScreenRect Rect(float x0, float y0, float x1, float y1) {
  return {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
          static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))};
}

void AddQuad(std::vector<TOverlayQuad>& quads, const TScreenRect& r, glm::vec4 color) {
  quads.push_back(
      TOverlayQuad{glm::vec2(r.x0, r.y0), glm::vec2(r.x1, r.y1), kPlainUv, kPlainUv, color});
}

// A rectangle with an edge of `edge` pixels around it.
void AddFramed(std::vector<TOverlayQuad>& quads, const TScreenRect& r, int edge, glm::vec4 face) {
  // The edge colour fills the whole rectangle and the inset face then covers all but its rim; in
  // the other order the face would be hidden.
  AddQuad(quads, r, kErrorEdge);
  AddQuad(quads, {r.x0 + edge, r.y0 + edge, r.x1 - edge, r.y1 - edge}, face);
}

// Where to cut `word`, wider than `width`: after the last slash or hyphen of its longest start
// that fits, else after that start itself; one character at least.
std::size_t WidestCut(std::string_view word, float width,
                      const std::function<float(std::string_view)>& measure) {
  // Starts at one character unmeasured, so that the caller's loop moves on even where not one
  // character fits.
  std::size_t fits = 1;
  while (fits < word.size() && measure(word.substr(0, fits + 1)) <= width) ++fits;
  // A mark at position 0 does not count, as it would leave a line with nothing but the mark. With
  // "/usr/share" and 8 characters fitting, the last mark is at 4 and the cut falls at 5, after
  // "/usr/".
  const std::size_t mark = word.substr(0, fits).find_last_of("/\\-");
  return mark != std::string_view::npos && mark > 0 ? mark + 1 : fits;
}

}  // namespace

std::vector<std::string> WrappedLines(std::string_view text, float width,
                                      const std::function<float(std::string_view)>& measure) {
  // The result is never empty: an empty text gives one empty line, and a line break at the end
  // adds one.
  std::vector<std::string> lines;
  while (true) {
    const std::size_t eol = text.find('\n');
    const std::string_view paragraph = text.substr(0, eol);
    std::string line;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
      std::size_t end = paragraph.find(' ', start);
      if (end == std::string_view::npos) end = paragraph.size();
      std::string_view word = paragraph.substr(start, end - start);
      // Spaces in a row give empty words, which are skipped: they shrink to one space, and those
      // at a line's start vanish.
      if (!word.empty()) {
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(candidate) <= width) {
          line = std::move(candidate);
        } else {
          if (!line.empty()) lines.push_back(std::move(line));
          // A word wider than a line (a file's path) is cut where it fills one.
          while (measure(word) > width && word.size() > 1) {
            // The whole word is too wide here, so the cut is shorter than the word and something
            // is left for the line below.
            const std::size_t cut = WidestCut(word, width, measure);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
          }
          // The rest of a cut word stays open as the current line, so the next words can still
          // join it.
          line = std::string(word);
        }
      }
      start = end + 1;
    }
    lines.push_back(std::move(line));
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return lines;
}

TErrorBoxLayout LayOutErrorBox(int viewWidth, int viewHeight, TUiScale scale,
                               TGLWindowsBitmapFont& font, const std::string& text) {
  TErrorBoxLayout l;
  const float pad = scale.Px(kPad);
  // The button with its padding sets the least width and wins over the margin. At scale 1 a view
  // 400 wide gives min(520, 368) = 368, leaving 336 for text.
  const float width = std::max(
      scale.Px(kButtonWidth) + 2 * pad,
      std::min(scale.Px(kMaxWidth), static_cast<float>(viewWidth) - 2 * scale.Px(kMargin)));
  l.lineSpacing = static_cast<float>(font.LineSpacing());
  l.lines = WrappedLines(text, width - 2 * pad,
                         [&font](std::string_view s) { return font.TextExtent(std::string(s)).x; });
  const float captionHeight = l.lineSpacing + scale.Px(8);
  const float buttonHeight = l.lineSpacing + scale.Px(10);
  // This sum must match the origins below: the text starts one pad under the caption, and the
  // button ends one pad above the bottom.
  const float height = captionHeight + pad + static_cast<float>(l.lines.size()) * l.lineSpacing +
                       pad + buttonHeight + pad;
  const float x0 = std::floor((static_cast<float>(viewWidth) - width) / 2);
  // A box taller than the view starts at the top edge, which keeps the caption and first lines in
  // sight.
  const float y0 = std::max(0.0f, std::floor((static_cast<float>(viewHeight) - height) / 2));
  l.panel = Rect(x0, y0, x0 + width, y0 + height);
  l.caption = Rect(x0, y0, x0 + width, y0 + captionHeight);
  const float bx = std::floor(x0 + (width - scale.Px(kButtonWidth)) / 2);
  const float by = y0 + height - pad - buttonHeight;
  l.button = Rect(bx, by, bx + scale.Px(kButtonWidth), by + buttonHeight);
  l.titleOrigin = {x0 + pad / 2, y0 + std::floor((captionHeight - l.lineSpacing) / 2)};
  l.textOrigin = {x0 + pad, y0 + captionHeight + pad};
  // Must measure the same label that ErrorBoxDrawData draws, or it sits off centre.
  const glm::vec2 ok = font.TextExtent("OK");
  l.okOrigin = {std::floor(bx + (scale.Px(kButtonWidth) - ok.x) / 2),
                std::floor(by + (buttonHeight - ok.y) / 2)};
  return l;
}

bool OnOkButton(const TErrorBoxLayout& layout, int x, int y) {
  const TScreenRect& b = layout.button;
  // The right and bottom edges are outside: a button from 100 to 196 takes x from 100 to 195.
  return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
}

void ErrorBoxDrawData(const TErrorBoxLayout& l, int viewWidth, int viewHeight,
                      TGLWindowsBitmapFont& font, const std::string& title, TDrawData& out) {
  out.Clear();
  out.viewWidth = viewWidth;
  out.viewHeight = viewHeight;
  out.hasCamera = false;
  out.background = kErrorBackdrop;
  const int edge = static_cast<int>(kEdge);
  AddFramed(out.quads, l.panel, edge, kErrorPanel);
  // The bottom is not inset, since the panel's face goes on below it.
  AddQuad(out.quads, {l.caption.x0 + edge, l.caption.y0 + edge, l.caption.x1 - edge, l.caption.y1},
          kErrorCaption);
  AddFramed(out.quads, l.button, edge, kErrorButton);
  // Counted before any text is laid out: it ends the first batch and starts the second.
  const std::size_t plain = out.quads.size();
  out.batches.push_back(TOverlayBatch{-1, 0, plain, false, l.panel});
  // The font lays out lines broken by CR.
  std::string body;
  for (const std::string& line : l.lines) body += (body.empty() ? "" : "\r") + line;
  font.LayoutText(title, l.titleOrigin, kErrorTitle, out.quads);
  font.LayoutText(body, l.textOrigin, kErrorText, out.quads);
  font.LayoutText("OK", l.okOrigin, kErrorText, out.quads);
  const TGLImage& atlas = font.Atlas();
  out.pictures.push_back(
      TPictureRef{atlas.Id(), atlas.Width, atlas.Height, atlas.Layout, atlas.Pixels.data(), false});
  out.batches.push_back(TOverlayBatch{0, plain, out.quads.size() - plain, true, l.panel});
  TDigest digest;
  digest.Add(out.quads.data(), out.quads.size() * sizeof(TOverlayQuad)).Of(atlas.Id());
  out.quadsDigest = digest.Value();
  out.fullRedraw = true;
  // The backdrop around the panel belongs to this frame too, so the damage is the whole view.
  out.damage.push_back({0, 0, viewWidth, viewHeight});
}

}  // namespace vantrel
