// The skin: default components, loading the skin picture and tiling components over controls.
#include <algorithm>
#include <array>
#include <cstdio>

#include "base/error_report.h"
#include "base/program_paths.h"
#include "engine/bmp_image.h"
#include "engine/gui.h"

namespace vantrel {
namespace {

// An element's rectangle: the bottom-right corner is exclusive, so an element is
// (BottomRight - TopLeft) pixels in size. The button tables show it: neighbouring elements share
// their edge coordinates, e.g. top-left (41,31)-(44,36) and top (44,31)-(54,36) abut without a
// gap or overlap only when the right and bottom edges are not part of the element.
glm::vec2 ElementSize(const TGUIElement& e) {
  return glm::max(e.BottomRight - e.TopLeft, 0.0f);
}

void AddComponent(TGLGuiLayout& layout, const std::string& name,
                  std::initializer_list<TGUIElement> elements) {
  layout.Components[name].Elements.assign(elements);
}

// The nine regions' element sizes of one component on screen; a missing element counts as 0 x 0.
struct TNine {
  std::array<const TGUIElement*, 9> element{};
  TUiScale scale;

  TNine(const TGUIComponent& c, TUiScale s) : scale(s) {
    for (const TGUIElement& e : c.Elements) element[static_cast<std::size_t>(e.Align)] = &e;
  }
  glm::vec2 Size(TGUIAlignment a) const {
    const TGUIElement* e = element[static_cast<std::size_t>(a)];
    return e == nullptr ? glm::vec2(0.0f) : scale.Px(1.0f) * ElementSize(*e);
  }
};

// Repeats `e` at its own size times `scale` over `region` (from its top-left corner), cutting
// the last repetition in each direction at the region's edge and everything at `clip`. Along an
// axis where the element is flat it is one piece as long as the region, every pixel taking the
// texels of its first column or row: the same picture in far fewer quads (a full-screen panel
// tiled at its own size is over a thousand, each of them set up and rasterised on its own).
void TileRegion(const TGUIElement& e, TElementFlatness flat, TUiScale scale, glm::vec2 r0,
                glm::vec2 r1, glm::vec2 clip0, glm::vec2 clip1, std::vector<TOverlayQuad>& out) {
  glm::vec2 size = scale.Px(1.0f) * ElementSize(e);
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const glm::vec2 lo = glm::max(r0, clip0);
  const glm::vec2 hi = glm::min(r1, clip1);
  if (lo.x >= hi.x || lo.y >= hi.y) return;
  if (flat.x) size.x = hi.x - r0.x;
  if (flat.y) size.y = hi.y - r0.y;
  // A cut tile keeps the matching part of the UVs: `scale` screen pixels a picture pixel.
  const float perTexel = scale.Px(1.0f);
  for (float y = r0.y; y < hi.y; y += size.y) {
    if (y + size.y <= lo.y) continue;
    for (float x = r0.x; x < hi.x; x += size.x) {
      if (x + size.x <= lo.x) continue;
      const glm::vec2 tile(x, y);
      const glm::vec2 p0 = glm::max(tile, lo);
      const glm::vec2 p1 = glm::min(tile + size, hi);
      glm::vec2 uv0 = e.TopLeft + (p0 - tile) / perTexel;
      glm::vec2 uv1 = e.TopLeft + (p1 - tile) / perTexel;
      // The middle of the first texel, which nearest sampling takes whatever the rounding.
      if (flat.x) uv0.x = uv1.x = e.TopLeft.x + 0.5f;
      if (flat.y) uv0.y = uv1.y = e.TopLeft.y + 0.5f;
      out.push_back({p0, p1, uv0, uv1, glm::vec4(1.0f)});
    }
  }
}

// Whether an element's rectangle lies within the picture (a smaller picture than the skin was
// made for leaves some elements outside it).
bool InsidePicture(const TGUIElement& e, const TGLImage& picture) {
  return e.TopLeft.x >= 0.0f && e.TopLeft.y >= 0.0f &&
         e.BottomRight.x <= static_cast<float>(picture.Width) &&
         e.BottomRight.y <= static_cast<float>(picture.Height);
}

// The region within the control, in one plain colour.
void PlainRegion(glm::vec2 r0, glm::vec2 r1, glm::vec2 clip0, glm::vec2 clip1, glm::vec4 color,
                 std::vector<TOverlayQuad>& out) {
  const glm::vec2 lo = glm::max(r0, clip0);
  const glm::vec2 hi = glm::min(r1, clip1);
  if (lo.x >= hi.x || lo.y >= hi.y) return;
  out.push_back({lo, hi, kPlainUv, kPlainUv, color});
}

// The face colours drawn where there is no skin picture.
glm::vec4 PlainColor(const std::string& component) {
  if (component == "button_down") return {0.62f, 0.69f, 0.78f, 1.0f};
  if (component == "button_up") return {0.88f, 0.92f, 0.96f, 1.0f};
  return {0.76f, 0.82f, 0.88f, 1.0f};
}

}  // namespace

void AddDefaultSkinComponents(TGLGuiLayout& layout) {
  using A = TGUIAlignment;
  AddComponent(layout, "panel",
               {{A::center, {11, 65}, {40, 94}},
                {A::topLeft, {8, 62}, {13, 67}},
                {A::top, {11, 62}, {40, 66}},
                {A::left, {8, 65}, {12, 94}},
                {A::topRight, {38, 62}, {43, 67}},
                {A::right, {39, 65}, {43, 94}},
                {A::bottomLeft, {8, 92}, {13, 97}},
                {A::bottom, {11, 93}, {40, 97}},
                {A::bottomRight, {38, 92}, {43, 97}}});
  AddComponent(layout, "button_up",
               {{A::topLeft, {41, 31}, {44, 36}},
                {A::top, {44, 31}, {54, 36}},
                {A::topRight, {54, 31}, {57, 36}},
                {A::left, {41, 36}, {44, 45}},
                {A::center, {44, 36}, {54, 44}},
                {A::right, {54, 36}, {57, 44}},
                {A::bottomLeft, {41, 44}, {44, 49}},
                {A::bottom, {44, 44}, {54, 49}},
                {A::bottomRight, {54, 44}, {57, 49}}});
  AddComponent(layout, "button_down",
               {{A::topLeft, {58, 31}, {61, 36}},
                {A::top, {61, 31}, {71, 36}},
                {A::topRight, {71, 31}, {74, 36}},
                {A::left, {58, 36}, {61, 45}},
                {A::center, {61, 36}, {71, 45}},
                {A::right, {71, 36}, {74, 45}},
                {A::bottomLeft, {58, 45}, {61, 49}},
                {A::bottom, {61, 45}, {71, 49}},
                {A::bottomRight, {71, 45}, {74, 49}}});
}

const TGLImage* TGLGuiLayout::Skin() {
  if (loadAttempted_) return skin_.get();
  loadAttempted_ = true;

  std::string relative = SkinFileName;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::vector<std::string> candidates;
  if (ReadsWorkingFolder || (!relative.empty() && relative.front() == '/')) {
    candidates.push_back(relative);
  }
  if (!relative.empty() && relative.front() != '/') {
    for (const auto& folder : DataFolders()) candidates.push_back(folder.string() + '/' + relative);
  }

  // The first file that exists decides: a damaged picture in the working folder is reported
  // rather than silently replaced by another one.
  IFileLayer& files = Files != nullptr ? *Files : PosixFileLayer();
  // A link to the picture counts as the picture.
  for (const std::string& path : candidates) {
    auto image = std::make_shared<TGLImage>();
    const TFileStatus status = LoadBmpFile(files, path, *image);
    if (status == TFileStatus::missing) continue;
    if (status == TFileStatus::ok) skin_ = std::move(image);
    break;
  }
  if (!skin_) {
    const std::string message = "Could not open file: " + SkinFileName;
    (ErrorReport != nullptr ? *ErrorReport : StandardErrorReport()).Report(message);
  }
  return skin_.get();
}

void TGLGuiLayout::TileComponent(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                                 std::vector<TOverlayQuad>& out) {
  const auto it = Components.find(name);
  if (it == Components.end() || size.x <= 0.0f || size.y <= 0.0f) return;
  const glm::vec2 c0 = topLeft, c1 = topLeft + size;
  const TGLImage* skin = Skin();
  if (skin == nullptr) {
    out.push_back({c0, c1, kPlainUv, kPlainUv, PlainColor(name)});
    return;
  }

  using A = TGUIAlignment;
  const TNine nine(it->second, Scale);
  const glm::vec2 tl = nine.Size(A::topLeft), tr = nine.Size(A::topRight);
  const glm::vec2 bl = nine.Size(A::bottomLeft), br = nine.Size(A::bottomRight);
  const float top = nine.Size(A::top).y, bottom = nine.Size(A::bottom).y;
  const float left = nine.Size(A::left).x, right = nine.Size(A::right).x;

  // Centre first, borders over it, corners last: where a corner is larger than the strips
  // beside it, the corner's pixels win.
  struct TRegion {
    A align;
    glm::vec2 p0, p1;
  };
  const TRegion regions[] = {
      {A::center, {c0.x + left, c0.y + top}, {c1.x - right, c1.y - bottom}},
      {A::top, {c0.x + tl.x, c0.y}, {c1.x - tr.x, c0.y + top}},
      {A::bottom, {c0.x + bl.x, c1.y - bottom}, {c1.x - br.x, c1.y}},
      {A::left, {c0.x, c0.y + tl.y}, {c0.x + left, c1.y - bl.y}},
      {A::right, {c1.x - right, c0.y + tr.y}, {c1.x, c1.y - br.y}},
      {A::topLeft, c0, c0 + tl},
      {A::topRight, {c1.x - tr.x, c0.y}, {c1.x, c0.y + tr.y}},
      {A::bottomLeft, {c0.x, c1.y - bl.y}, {c0.x + bl.x, c1.y}},
      {A::bottomRight, c1 - br, c1},
  };
  for (const TRegion& r : regions) {
    const TGUIElement* e = nine.element[static_cast<std::size_t>(r.align)];
    if (e == nullptr) continue;
    if (InsidePicture(*e, *skin)) {
      TileRegion(*e, Flatness(*e, *skin), Scale, r.p0, r.p1, c0, c1, out);
    } else {
      PlainRegion(r.p0, r.p1, c0, c1, PlainColor(name), out);
    }
  }
}

TElementFlatness TGLGuiLayout::Flatness(const TGUIElement& e, const TGLImage& picture) {
  const std::array<float, 4> key{e.TopLeft.x, e.TopLeft.y, e.BottomRight.x, e.BottomRight.y};
  if (const auto it = flatness_.find(key); it != flatness_.end()) return it->second;
  // Whole texels only: an element with a fraction of a texel at an edge is tiled as drawn.
  const glm::vec2 size = ElementSize(e);
  TElementFlatness flat;
  if (e.TopLeft == glm::floor(e.TopLeft) && size == glm::floor(size) && size.x >= 1.0f &&
      size.y >= 1.0f) {
    const int bytes = BytesPerPixel(picture.Layout);
    const int x0 = static_cast<int>(e.TopLeft.x), y0 = static_cast<int>(e.TopLeft.y);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    const auto texel = [&](int x, int y) {
      return picture.Pixels.data() +
             (static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(picture.Width) +
              static_cast<std::size_t>(x0 + x)) *
                 static_cast<std::size_t>(bytes);
    };
    const auto same = [&](int xa, int ya, int xb, int yb) {
      return std::equal(texel(xa, ya), texel(xa, ya) + bytes, texel(xb, yb));
    };
    flat.x = flat.y = true;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        flat.x = flat.x && same(x, y, 0, y);
        flat.y = flat.y && same(x, y, x, 0);
      }
    }
  }
  flatness_.emplace(key, flat);
  return flat;
}

void TGLGuiLayout::CenterRegion(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                                glm::vec2& centerTopLeft, glm::vec2& centerSize) const {
  centerTopLeft = topLeft;
  centerSize = glm::max(size, 0.0f);
  const auto it = Components.find(name);
  if (it == Components.end()) return;
  using A = TGUIAlignment;
  const TNine nine(it->second, Scale);
  const glm::vec2 lead(nine.Size(A::left).x, nine.Size(A::top).y);
  const glm::vec2 trail(nine.Size(A::right).x, nine.Size(A::bottom).y);
  centerTopLeft = topLeft + lead;
  centerSize = glm::max(size - lead - trail, 0.0f);
}

}  // namespace vantrel
