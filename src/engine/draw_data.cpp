// Joining the damage rectangles of the draw data, as the builder makes them and the backend
// gathers them over frames.
#include "engine/draw_data.h"

namespace vantrel {
namespace {

bool Near(const TScreenRect& a, const TScreenRect& b) {
  return a.x0 <= b.x1 + kDamageJoinDistance && b.x0 <= a.x1 + kDamageJoinDistance &&
         a.y0 <= b.y1 + kDamageJoinDistance && b.y0 <= a.y1 + kDamageJoinDistance;
}

}  // namespace

void AddDamageRect(std::vector<TScreenRect>& rects, TScreenRect r) {
  if (r.Empty()) return;
  // Join with every rectangle it comes near, until it meets none.
  for (std::size_t i = 0; i < rects.size();) {
    if (Near(rects[i], r)) {
      r = Union(r, rects[i]);
      rects[i] = rects.back();
      rects.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  rects.push_back(r);
  if (rects.size() > kMaxDamageRects) {
    TScreenRect all;
    for (const TScreenRect& x : rects) all = Union(all, x);
    rects.clear();
    rects.push_back(all);
  }
}

}  // namespace vantrel
