// Scene tree: ownership, re-parenting, transforms and height-field sampling.
#include "engine/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace vantrel {

// Keeps a tree of owned nodes and derives world transforms, height-field meshes and camera
// matrices from it. Re-parenting hands ownership from one node to another, while matrices are
// recomputed up the parent chain on each request, so a changed Position or Direction needs no
// notification. The height field instead caches its samples until a rebuild is asked for. Picture
// ids come from one atomic counter that starts at 1.
std::uint64_t NewPictureId() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TGLBaseSceneObject::Adopt(std::unique_ptr<TGLBaseSceneObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// The child must be a direct child of this node, as the search result is used unchecked. Ownership
// leaves the slot before the erase, which would otherwise destroy the object.
std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Detach(TGLBaseSceneObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const auto& c) { return c.get() == child; });
  std::unique_ptr<TGLBaseSceneObject> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* newParent) {
  // A root has no parent holding its ownership, so it cannot be moved.
  if (newParent == nullptr || parent_ == nullptr) return;
  // Refuse to move an object under itself or one of its descendants: that would cut the
  // subtree off from the scene.
  for (const TGLBaseSceneObject* p = newParent; p != nullptr; p = p->parent_) {
    if (p == this) return;
  }
  newParent->Adopt(parent_->Detach(this));
}

// Direction and Up need not be unit length or perpendicular, since up is rebuilt from the other
// two axes, but they must not be zero or parallel: the cross product would then have no direction
// to normalise.
glm::mat4 TGLBaseSceneObject::LocalMatrix() const {
  const glm::vec3 dir = glm::normalize(Direction);
  const glm::vec3 right = glm::normalize(glm::cross(Up, dir));
  const glm::vec3 up = glm::cross(dir, right);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(right * Scale.x, 0.0f);
  m[1] = glm::vec4(up * Scale.y, 0.0f);
  m[2] = glm::vec4(dir * Scale.z, 0.0f);
  m[3] = glm::vec4(Position, 1.0f);
  return m;
}

glm::mat4 TGLBaseSceneObject::AbsoluteMatrix() const {
  glm::mat4 m = LocalMatrix();
  for (const TGLBaseSceneObject* p = parent_; p != nullptr; p = p->parent_) {
    m = p->LocalMatrix() * m;
  }
  return m;
}

glm::vec3 TGLBaseSceneObject::AbsolutePosition() const {
  return glm::vec3(AbsoluteMatrix()[3]);
}

glm::vec3 TGLBaseSceneObject::AbsoluteToLocal(const glm::vec3& world) const {
  const glm::dmat4 inverse = glm::inverse(glm::dmat4(AbsoluteMatrix()));
  return glm::vec3(inverse * glm::dvec4(world, 1.0));
}

void TGLHeightField::SamplePoints(const TGLSamplingScale& scale, bool includeMax,
                                  std::vector<float>& out) {
  out.clear();
  if (!(scale.Step > 0.0f)) return;
  // Steps back from Origin to the first grid value not below Min, for an Origin at or above Min:
  // Origin 0.5, Min -1, Step 1 give t = 1 and start at -0.5.
  const int t = static_cast<int>((scale.Origin - scale.Min) / scale.Step);
  float v = scale.Origin - static_cast<float>(t) * scale.Step;
  while (includeMax ? v <= scale.Max : v < scale.Max) {
    out.push_back(v);
    v += scale.Step;
  }
}

void TGLHeightField::BuildMeshIfNeeded() {
  if (meshValid_) return;
  // Set before sampling, so a handler that calls StructureChanged() still gets another build.
  meshValid_ = true;
  // X leaves out Max and Y includes it: 0 to 10 by 1 gives 10 columns and 11 rows.
  SamplePoints(XSamplingScale, false, xs_);
  SamplePoints(YSamplingScale, true, ys_);
  columns_ = static_cast<int>(xs_.size());
  rows_ = static_cast<int>(ys_.size());
  vertices_.resize(xs_.size() * ys_.size());
  std::size_t i = 0;
  bool flat = true;
  const float firstHeight = 0.0f;
  TTexPoint tex;
  for (float y : ys_) {
    for (float x : xs_) {
      // The handler fills the vertex in place: no copies per sample.
      TVertex& v = vertices_[i++];
      v.Position = glm::vec3(x, y, 0.0f);
      v.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
      v.Color = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
      if (OnGetHeight) OnGetHeight(x, y, v.Position.z, v.Color, tex);
      flat = flat && v.Position.z == firstHeight;
    }
  }
  // A flat surface (the common case) keeps the upward normals; otherwise take them from the
  // neighbouring heights, by central differences where both neighbours exist.
  if (!flat) ComputeNormals();
  ++meshVersion_;
}

void TGLHeightField::ComputeNormals() {
  for (int r = 0; r < rows_; ++r) {
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, rows_ - 1);
    for (int c = 0; c < columns_; ++c) {
      const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, columns_ - 1);
      const glm::vec3 dx =
          vertices_[r * columns_ + c1].Position - vertices_[r * columns_ + c0].Position;
      const glm::vec3 dy =
          vertices_[r1 * columns_ + c].Position - vertices_[r0 * columns_ + c].Position;
      // On a slope rising 1 per unit of x, dx (2, 0, 2) and dy (0, 2, 0) give (-4, 0, 4), facing
      // up and away from the rise. A single row or column gives zero length, hence the fallback.
      const glm::vec3 n = glm::cross(dx, dy);
      const float len = glm::length(n);
      vertices_[r * columns_ + c].Normal = len > 0.0f ? n / len : glm::vec3(0.0f, 0.0f, 1.0f);
    }
  }
}

float TGLCamera::NearPlane(int viewWidth, int viewHeight) const {
  const float d = static_cast<float>(std::max({viewWidth, viewHeight, 1}));
  return (FocalLength * 2.0f * 96.0f) / (25.4f * d);
}

glm::mat4 TGLCamera::ProjectionMatrix(int viewWidth, int viewHeight) const {
  const float d = static_cast<float>(std::max({viewWidth, viewHeight, 1}));
  const float n = NearPlane(viewWidth, viewHeight);
  // The longer side spans -0.5 to 0.5: 1920 x 1080 gives hx 0.5 and hy 0.28125. Both sides must be
  // positive, or the frustum has no extent.
  const float hx = static_cast<float>(viewWidth) / (2.0f * d);
  const float hy = static_cast<float>(viewHeight) / (2.0f * d);
  return glm::frustum(-hx, hx, -hy, hy, n, n + DepthOfView);
}

glm::mat4 TGLCamera::ViewMatrix() const {
  const glm::vec3 eye = AbsolutePosition();
  // Without a target the camera looks along its own Z axis. Up is passed on as a world direction,
  // not turned by the parents.
  const glm::vec3 target = TargetObject != nullptr ? TargetObject->AbsolutePosition()
                                                   : eye + glm::vec3(AbsoluteMatrix()[2]);
  return glm::lookAt(eye, target, Up);
}

}  // namespace vantrel
