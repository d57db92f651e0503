// The draw-data builder: one walk of the scene tree collects what to draw, then the damage is
// found by comparing every drawn thing with the last frame's.
#include "engine/draw_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/bitmap_font.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "engine/viewer.h"

namespace vantrel {
namespace {

// How far a line of `width` pixels and its node cubes are drawn nearer to the eye, as a
// fraction of their distance: what a surface tilted 18 degrees to the view ray (cot 18 = 3)
// gains towards the eye over half the line's width plus half a pixel, so that a line lying on
// the surface shows its whole width.
float LinePull(float width, float focalPixels) {
  return std::min((0.5f * width + 0.5f) * 3.0f / focalPixels, 0.05f);
}

// Names one drawn thing across frames: the object's address above, the part's number in the low
// eight bits. The damage search pairs this frame's things with the last one's by this key, so a
// part must get the same `sub` every frame.
std::uint64_t KeyOf(const void* object, int sub) {
  return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) << 8) |
         static_cast<std::uint64_t>(sub & 0xFF);
}

// Fills a face from its four corners in counter-clockwise order seen from outside, starting at
// the corner where the picture's bottom-left goes.
void PutFace(TMeshVertex* out, const glm::vec3 (&c)[4], const glm::vec3& fallbackNormal) {
  // The first three corners give the normal unless they lie on one line, as when two of them
  // coincide; then the other triangle is tried. A face shrunk to a point or a line has no normal
  // of its own and takes the fallback, which avoids normalising a zero vector.
  glm::vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
  if (glm::length(n) < 1e-12f) n = glm::cross(c[2] - c[0], c[3] - c[0]);
  n = glm::length(n) < 1e-12f ? fallbackNormal : glm::normalize(n);
  // Picture rows run from the top, so the bottom-left corner has v = 1.
  const glm::vec2 uv[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) out[i] = TMeshVertex{c[i], n, uv[i]};
}

// A unit cube centred on the origin.
void AppendCubeMesh(std::vector<TMeshVertex>& out) {
  // Outward normal, the picture's right and its up, with right x up = normal.
  const glm::vec3 faces[kMeshFaceCount][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  // Build calls this on an empty vertex list, which puts the cube at vertex 0. Textured cubes are
  // added with that first vertex, so nothing may be appended before it.
  const std::size_t first = out.size();
  out.resize(first + kMeshVertexCount);
  for (int f = 0; f < kMeshFaceCount; ++f) {
    const glm::vec3& n = faces[f][0];
    const glm::vec3& r = faces[f][1];
    const glm::vec3& u = faces[f][2];
    const glm::vec3 corners[4] = {0.5f * (n - r - u), 0.5f * (n + r - u), 0.5f * (n + r + u),
                                  0.5f * (n - r + u)};
    PutFace(&out[first + 4 * static_cast<std::size_t>(f)], corners, n);
  }
}

// The truncated pyramid standing on its base at y = 0.
void AppendFrustumMesh(const TGLFrustrum& f, std::vector<TMeshVertex>& out) {
  // The share of the base that is left at the top. With ApexHeight 4 and Height 1 it is 0.75; a
  // Height at or above the apex gives 0, a point; an ApexHeight of 0 or less gives 1, a box.
  const float k = f.ApexHeight > 0.0f ? std::max(0.0f, 1.0f - f.Height / f.ApexHeight) : 1.0f;
  const float bw = 0.5f * f.BaseWidth, bd = 0.5f * f.BaseDepth;
  const float tw = bw * k, td = bd * k, h = f.Height;
  const glm::vec3 b0{-bw, 0, -bd}, b1{bw, 0, -bd}, b2{bw, 0, bd}, b3{-bw, 0, bd};
  const glm::vec3 t0{-tw, h, -td}, t1{tw, h, -td}, t2{tw, h, td}, t3{-tw, h, td};
  // The order is +z, +x, -z, -x, top, bottom, and the fallback normals below follow the same
  // order.
  const glm::vec3 faces[kMeshFaceCount][4] = {
      {b3, b2, t2, t3}, {b2, b1, t1, t2}, {b1, b0, t0, t1},
      {b0, b3, t3, t0}, {t3, t2, t1, t0}, {b0, b1, b2, b3},
  };
  const glm::vec3 fallback[kMeshFaceCount] = {{0, 0, 1},  {1, 0, 0}, {0, 0, -1},
                                              {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  const std::size_t first = out.size();
  out.resize(first + kMeshVertexCount);
  for (int i = 0; i < kMeshFaceCount; ++i) {
    PutFace(&out[first + 4 * static_cast<std::size_t>(i)], faces[i], fallback[i]);
  }
}

}  // namespace

// Clearing the vectors keeps their capacity, so a steady scene can be collected again without new
// allocations. The view fields and the array digests are not reset here because Build assigns them
// every frame.
void TDrawData::Clear() {
  pictures.clear();
  meshVertices.clear();
  seas.clear();
  meshes.clear();
  meshInstances.clear();
  cubes.clear();
  segments.clear();
  nodeCubes.clear();
  flames.clear();
  quads.clear();
  batches.clear();
  cubesRect = segmentsRect = nodeCubesRect = TScreenRect{};
  damage.clear();
  light = TLightRecord{};
  fullRedraw = false;
}

// Runs in a fixed order: view values first, since projecting and line pulls need them, then the
// walk, then the lighting of the seas, then the digests and last the damage. The helpers write
// through `out_`, which is set here for the frame being built.
void TDrawDataBuilder::Build(const TGLFullScreenViewer& viewer, TDrawData& out) {
  out_ = &out;
  out.Clear();
  // The damage list holds at most one rectangle past the limit before it folds them into one:
  // room for that from the first frame, so that no later frame allocates.
  out.damage.reserve(kMaxDamageRects + 1);
  // At least one pixel each way, so that the view rectangle is never empty, even for a viewer
  // without a size.
  out.viewWidth = std::max(viewer.Width, 1);
  out.viewHeight = std::max(viewer.Height, 1);
  out.hasCamera = viewer.Camera != nullptr;
  if (out.hasCamera) {
    out.projection = viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height);
    out.view = viewer.Camera->ViewMatrix();
  } else {
    out.projection = glm::mat4(1.0f);
    out.view = glm::mat4(1.0f);
  }
  // The inverse of the view matrix maps the eye space's origin back into the world; its fourth
  // column is that point.
  out.eye = glm::vec3(glm::inverse(out.view)[3]);
  // The vertical projection scale turned into pixels: a view 600 high with a 90-degree field has a
  // scale of 1 and gets 300. The floor of 1 keeps LinePull from dividing by zero.
  out.focalPixels =
      std::max(0.5f * static_cast<float>(out.viewHeight) * out.projection[1][1], 1.0f);
  out.background = viewer.BackgroundColor;
  out.sceneAmbient = viewer.SceneAmbient;
  viewProjection_ = out.projection * out.view;

  // `pictureImages_` runs parallel to `out.pictures` and `seaFields_` to `out.seas`, so they must
  // be emptied together with the draw data or the indices would no longer match.
  items_.clear();
  seaFields_.clear();
  pictureImages_.clear();
  flameSources_.clear();
  AppendCubeMesh(out.meshVertices);
  if (viewer.SceneRoot != nullptr) Collect(viewer.SceneRoot, glm::mat4(1.0f));
  // Lighting waits for the whole walk because the light may stand behind a height field in the
  // tree. By now `fields_` has also stopped growing for this frame.
  LightSeas();
  // What this frame does not draw is forgotten: a changed picture has a new id, and a freed one
  // never comes back under its old one.
  std::erase_if(opacities_, [&out](const TOpacity& o) {
    return std::none_of(out.pictures.begin(), out.pictures.end(),
                        [&o](const TPictureRef& p) { return p.id == o.picture; });
  });

  // Hashes the element count and then the raw bytes, so any differing byte inside an element,
  // padding included, changes the digest.
  const auto arrayDigest = [](const auto& v) {
    return TDigest().Of(v.size()).Add(v.data(), v.size() * sizeof(v[0])).Value();
  };
  out.meshVerticesDigest = arrayDigest(out.meshVertices);
  out.meshInstancesDigest = arrayDigest(out.meshInstances);
  out.cubesDigest = arrayDigest(out.cubes);
  out.segmentsDigest = arrayDigest(out.segments);
  out.nodeCubesDigest = arrayDigest(out.nodeCubes);
  out.quadsDigest = arrayDigest(out.quads);

  // Holds what can change the look of everything at once: view size, camera, background and light.
  // A difference here forces a full redraw, which is why the digests of single things leave out
  // the camera and the light.
  TDigest global;
  global.Of(out.viewWidth).Of(out.viewHeight).Of(out.hasCamera).Of(viewProjection_).Of(out.eye);
  global.Of(out.background).Of(out.sceneAmbient).Of(out.light.on);
  // The light's values count only while it is on.
  if (out.light.on) {
    global.Of(out.light.position).Of(out.light.ambient).Of(out.light.diffuse);
    global.Of(out.light.attenuation);
  }
  ComputeDamage(global.Value());
}

void TDrawDataBuilder::LightSeas() {
  TDrawData& out = *out_;
  for (std::size_t k = 0; k < out.seas.size(); ++k) {
    TSeaDraw& sea = out.seas[k];
    TFieldDigest& f = fields_[seaFields_[k]];
    const glm::mat4& m = sea.model;
    // The key covers every input of the lit colours: the surface, its placement, the light and
    // whether the back is lit separately. The eye is not part of it, so moving the camera alone
    // reuses the colours already computed.
    const std::uint64_t key = TDigest()
                                  .Of(f.digest)
                                  .Of(m)
                                  .Of(out.sceneAmbient)
                                  .Of(out.light.on)
                                  .Of(out.light.position)
                                  .Of(out.light.ambient)
                                  .Of(out.light.diffuse)
                                  .Of(out.light.attenuation)
                                  .Of(sea.twoSided)
                                  .Value();
    // The empty test makes a field that was never lit go through the loop whatever its stored key
    // is.
    if (key != f.litKey || f.lit.empty()) {
      // Each sample lit once per change, front and back, as a vertex of the surface would be.
      const std::vector<TGLHeightField::TVertex>& vertices = f.field->Vertices();
      // Normals need the inverse transpose; under uneven scaling the plain matrix would tilt them
      // away from the perpendicular.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
      // The front colours fill the first half and the back colours the second: with n samples,
      // sample i has its back at n + i. A one-sided field repeats the front there, so the layout
      // stays the same.
      f.lit.resize(2 * vertices.size());
      // Sixteen bits a channel: a fraction of what an 8-bit pixel can tell apart, at half
      // the memory of floats.
      const auto unorm16 = [](const glm::vec4& c) {
        // Clamping first keeps bright light from wrapping around in 16 bits: 1.0 and all above it
        // become 65535, and 0.5 becomes 32768.
        return glm::u16vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 65535.0f));
      };
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        const TGLHeightField::TVertex& v = vertices[i];
        const glm::vec3 p = glm::vec3(m * glm::vec4(v.Position, 1.0f));
        const glm::vec3 n = glm::normalize(normalMatrix * v.Normal);
        f.lit[i] = unorm16(LitColor(out.light, out.sceneAmbient, n, p, v.Color, v.Color));
        f.lit[vertices.size() + i] =
            sea.twoSided ? unorm16(LitColor(out.light, out.sceneAmbient, -n, p, v.Color, v.Color))
                         : f.lit[i];
      }
      f.litKey = key;
    }
    // The draw record borrows these arrays from the field's cache entry. They stay valid until
    // that entry is rebuilt or lit again, so they belong to the current frame.
    sea.xs = f.xs.data();
    sea.ys = f.ys.data();
    sea.lit = f.lit.data();
    sea.digest = key;
  }
}

void TDrawDataBuilder::AddMesh(int firstVertex, const glm::mat4& model, const TGLMaterial& material,
                               const TScreenRect& rect) {
  // One entry goes into each list, so a mesh and its instance share an index; adding to one alone
  // would shift all that follow. The instance's last value is 0 because solid meshes are not
  // pulled towards the eye.
  out_->meshes.push_back(TMeshDraw{firstVertex, Picture(material.Texture.get()), rect});
  out_->meshInstances.push_back(TCubeInstance{model, material.Diffuse, 0.0f});
}

// Gives the index of the picture in this frame's list, adding it on first use, or -1 for one that
// is absent, empty or has fewer bytes than its size and layout call for. The record points at the
// image's own pixels, so the image must outlive the use of the draw data.
int TDrawDataBuilder::Picture(const TGLImage* image) {
  if (image == nullptr || image->Width <= 0 || image->Height <= 0 ||
      image->Pixels.size() <
          static_cast<std::size_t>(image->Width) * image->Height * BytesPerPixel(image->Layout)) {
    return -1;
  }
  for (std::size_t i = 0; i < pictureImages_.size(); ++i) {
    if (pictureImages_[i] == image) return static_cast<int>(i);
  }
  pictureImages_.push_back(image);
  out_->pictures.push_back(TPictureRef{image->Id(), image->Width, image->Height, image->Layout,
                                       image->Pixels.data(), Opaque(*image)});
  return static_cast<int>(out_->pictures.size() - 1);
}

// The pixels are scanned once per picture id and the answer is kept, so a picture drawn every
// frame costs a short search. With four bytes a pixel the scan reads bytes 3, 7, 11 and so on;
// with one byte a pixel it reads them all.
bool TDrawDataBuilder::Opaque(const TGLImage& image) {
  for (const TOpacity& o : opacities_) {
    if (o.picture == image.Id()) return o.opaque;
  }
  bool opaque = true;
  // The alpha is the last byte of every pixel in either layout.
  const std::size_t step = static_cast<std::size_t>(BytesPerPixel(image.Layout));
  for (std::size_t i = step - 1; i < image.Pixels.size(); i += step) {
    opaque = opaque && image.Pixels[i] == 255;
  }
  opacities_.push_back(TOpacity{image.Id(), opaque});
  return opaque;
}

// ---- Collecting ----------------------------------------------------------------------------

void TDrawDataBuilder::Collect(TGLBaseSceneObject* object, const glm::mat4& parent) {
  // Leaving here skips the children too, so hiding an object hides its whole subtree.
  if (!object->Visible) return;
  const glm::mat4 m = parent * object->LocalMatrix();
  TDrawData& out = *out_;
  switch (object->Kind()) {
    case TObjectKind::cube: {
      auto* cube = static_cast<TGLCube*>(object);
      // The scale turns the unit cube into one of the wanted size. It goes into `model` only, so
      // the children, which receive `m`, are not stretched by it.
      const glm::mat4 model =
          glm::scale(m, glm::vec3(cube->CubeWidth, cube->CubeHeight, cube->CubeDepth));
      TDigest d;
      d.Of(model).Of(cube->Material.Diffuse);
      const TScreenRect rect = ProjectBox(model, glm::vec3(-0.5f), glm::vec3(0.5f), 1.0f);
      // A textured cube is drawn from the shared cube vertices, which have picture coordinates; a
      // plain one needs only its matrix and colour and goes into the instance list.
      if (cube->Material.Texture) {
        AddMesh(0, model, cube->Material, rect);
        d.Of(cube->Material.Texture->Id());
      } else {
        out.cubes.push_back(TCubeInstance{model, cube->Material.Diffuse, 0.0f});
        out.cubesRect = Union(out.cubesRect, rect);
      }
      items_.push_back(TItem{KeyOf(cube, 0), d.Value(), rect});
      // Several cubes may share one fire. It is drawn once, for the first visible cube that has
      // it, and not at all at zero intensity.
      TGLFireFXManager* fire = cube->FireFX;
      if (fire != nullptr && fire->Intensity() > 0.0f &&
          std::find(flameSources_.begin(), flameSources_.end(), fire) == flameSources_.end()) {
        flameSources_.push_back(fire);
        // The flame rises over a mean life of its burning matter along FireDir, as wide as its
        // size and the spread of the emission.
        const float life = 0.75f * fire->ParticleLife;
        // The second term is the path of a constant acceleration, half of a * t * t. With
        // ParticleLife 2 and a FireDir of length 1, life is 1.5 and the rise 0.375 + 1.125 = 1.5.
        // ParticleSize 1 and FireRadius 0.5 then make the flame 2.25 wide and 2.25 high.
        const float rise = 0.25f * life + 0.5f * glm::length(fire->FireDir) * life * life;
        const glm::vec2 size{1.25f * fire->ParticleSize + 2.0f * fire->FireRadius,
                             0.75f * fire->ParticleSize + rise};
        const glm::vec3 base =
            fire->Reference != nullptr ? fire->Reference->AbsolutePosition() : glm::vec3(m[3]);
        TFlameDraw flame{base - glm::vec3(0.0f, 0.25f * fire->ParticleSize, 0.0f),
                         size,
                         fire->InnerColor,
                         fire->OuterColor,
                         static_cast<float>(fire->Time()),
                         fire->Intensity(),
                         {}};
        // A box reaching equally far along each axis, half the larger side, still holds the
        // flame's quad when that is turned about the vertical.
        const float r = 0.5f * std::max(size.x, size.y);
        const glm::vec3 centre = flame.base + glm::vec3(0.0f, 0.5f * size.y, 0.0f);
        flame.rect =
            ProjectBox(glm::mat4(1.0f), centre - glm::vec3(r), centre + glm::vec3(r), 2.0f);
        out.flames.push_back(flame);
        TDigest fd;
        // The flame's time is part of its digest, so a fire whose clock moves on has its rectangle
        // redrawn every frame, even if nothing else changes.
        fd.Of(flame.base).Of(flame.size).Of(flame.time).Of(flame.intensity);
        fd.Of(flame.innerColor).Of(flame.outerColor);
        items_.push_back(TItem{KeyOf(fire, 0), fd.Value(), flame.rect});
      }
      break;
    }
    case TObjectKind::frustum: {
      auto* frustum = static_cast<TGLFrustrum*>(object);
      TDigest d;
      d.Of(m).Of(frustum->Material.Diffuse);
      if (frustum->Material.Texture) d.Of(frustum->Material.Texture->Id());
      // The sizes are hashed separately because they go into the vertices, not into the matrix as
      // a cube's do.
      d.Of(frustum->BaseWidth).Of(frustum->BaseDepth).Of(frustum->ApexHeight).Of(frustum->Height);
      const float hw = 0.5f * frustum->BaseWidth, hd = 0.5f * frustum->BaseDepth;
      const TScreenRect rect = ProjectBox(m, {-hw, 0.0f, -hd}, {hw, frustum->Height, hd}, 1.0f);
      // Must be taken before the append: it is the index at which this frustum's own vertices will
      // start.
      const int first = static_cast<int>(out.meshVertices.size());
      AppendFrustumMesh(*frustum, out.meshVertices);
      AddMesh(first, m, frustum->Material, rect);
      items_.push_back(TItem{KeyOf(frustum, 0), d.Value(), rect});
      break;
    }
    case TObjectKind::heightField: {
      auto* field = static_cast<TGLHeightField*>(object);
      // Has to come before the counts, the vertices and the version are read, as all of them
      // describe the built mesh.
      field->BuildMeshIfNeeded();
      // A surface needs at least two samples each way. This also gives FieldDigest a non-empty
      // vertex list to measure.
      if (field->ColumnCount() >= 2 && field->RowCount() >= 2) {
        const std::size_t index = FieldDigest(*field);
        const TFieldDigest& fd = fields_[index];
        const TScreenRect rect = ProjectBox(m, fd.min, fd.max, 1.0f);
        TSeaDraw sea;
        sea.model = m;
        sea.height = fd.min.z;
        sea.columns = field->ColumnCount();
        sea.rows = field->RowCount();
        sea.twoSided = field->TwoSided;
        sea.rect = rect;
        out.seas.push_back(sea);
        seaFields_.push_back(index);
        TDigest d;
        // The light is missing here on purpose: a change of light alters the global digest, and
        // the whole view is redrawn anyway.
        d.Of(m).Of(fd.digest).Of(field->TwoSided);
        items_.push_back(TItem{KeyOf(field, 0), d.Value(), rect});
      }
      break;
    }
    case TObjectKind::lines:
      CollectLines(*static_cast<TGLLines*>(object), m);
      break;
    case TObjectKind::xyzGrid:
      CollectGrid(*static_cast<TGLXYZGrid*>(object), m);
      break;
    case TObjectKind::lightSource:
      // Only one light is used, the first visible one in tree order; later ones are passed over.
      if (!out.light.on) {
        const auto* light = static_cast<TGLLightSource*>(object);
        out.light = TLightRecord{true, glm::vec3(m[3]), light->Ambient, light->Diffuse,
                                 glm::vec3(light->ConstAttenuation, light->LinearAttenuation,
                                           light->QuadraticAttenuation)};
      }
      break;
    // Overlay objects take their place from their own pixel coordinates, so the matrix is not
    // handed on.
    case TObjectKind::hudText:
    case TObjectKind::panel:
    case TObjectKind::button:
    case TObjectKind::label:
      CollectOverlay(object);
      break;
    case TObjectKind::dummyCube:
    case TObjectKind::camera:
    case TObjectKind::spaceText:
    case TObjectKind::particleFxRenderer:
      break;
  }
  // Children follow their parent in tree order. For overlay quads this is also the painting order,
  // so a child's quads come after its parent's.
  for (std::size_t i = 0; i < object->Count(); ++i) Collect(object->Child(i), m);
}

// Finds or creates the cache entry of a field and refreshes it when the mesh version has moved on.
// It returns an index and not a pointer, because adding another field may relocate the entries.
std::size_t TDrawDataBuilder::FieldDigest(const TGLHeightField& field) {
  std::size_t index = fields_.size();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].field == &field) index = i;
  }
  if (index == fields_.size()) {
    fields_.emplace_back();
    fields_.back().field = &field;
    // A version that cannot equal the field's current one sends the new entry through the
    // computation below.
    fields_.back().version = field.MeshVersion() + 1;
  }
  TFieldDigest* entry = &fields_[index];
  if (entry->version != field.MeshVersion()) {
    // A rebuild often gives the same surface again: the digest of its vertices tells.
    const auto& vertices = field.Vertices();
    // The column count is included because the same vertices can be split in other ways: twelve
    // samples may be 3 by 4 or 4 by 3.
    entry->digest = TDigest()
                        .Add(vertices.data(), vertices.size() * sizeof(TGLHeightField::TVertex))
                        .Of(field.ColumnCount())
                        .Value();
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const TGLHeightField::TVertex& v : vertices) {
      lo = glm::min(lo, v.Position);
      hi = glm::max(hi, v.Position);
    }
    entry->min = lo;
    entry->max = hi;
    entry->flat = lo.z == hi.z;
    // The sample coordinates, from the first row and the first column.
    const int columns = field.ColumnCount(), rows = field.RowCount();
    entry->xs.resize(static_cast<std::size_t>(columns));
    entry->ys.resize(static_cast<std::size_t>(rows));
    // Relies on samples stored row by row with x depending only on the column and y only on the
    // row. With 5 columns, row 2 starts at vertex 10, and its y is taken from there.
    for (int c = 0; c < columns; ++c)
      entry->xs[c] = vertices[static_cast<std::size_t>(c)].Position.x;
    for (int r = 0; r < rows; ++r) {
      entry->ys[r] = vertices[static_cast<std::size_t>(r) * columns].Position.y;
    }
    entry->version = field.MeshVersion();
  }
  return index;
}

void TDrawDataBuilder::CollectLines(const TGLLines& lines, const glm::mat4& m) {
  TDrawData& out = *out_;
  const float width = std::max(lines.LineWidth, 1.0f);
  const float pull = LinePull(width, out.focalPixels);
  // Starts at 1 because each segment joins a node to the one before it: four nodes give three
  // segments, one node or none gives nothing.
  for (std::size_t i = 1; i < lines.Nodes.size(); ++i) {
    // The ends are stored in world space with width, pull and colour beside them, so the digest of
    // the segment alone notices a moved parent as well as a changed node.
    const TSegment s{glm::vec3(m * glm::vec4(lines.Nodes[i - 1], 1.0f)), width,
                     glm::vec3(m * glm::vec4(lines.Nodes[i], 1.0f)), pull, lines.LineColor};
    out.segments.push_back(s);
    const glm::vec3 ends[2] = {s.p0, s.p1};
    // The padding is half the line's width plus 2 pixels of margin, as the projected end points
    // know nothing of the width: a 3-pixel line gets 3.5.
    const TScreenRect rect = ProjectPoints(ends, 2, 0.5f * width + 2.0f);
    out.segmentsRect = Union(out.segmentsRect, rect);
    items_.push_back(TItem{KeyOf(&lines, static_cast<int>(i)), TDigest().Of(s).Value(), rect});
  }
  if (lines.NodeSize > 0.0f) {
    for (std::size_t i = 0; i < lines.Nodes.size(); ++i) {
      const glm::mat4 model =
          glm::scale(glm::translate(m, lines.Nodes[i]), glm::vec3(lines.NodeSize));
      // The cubes get the same pull as the line, so the two keep their order in depth.
      out.nodeCubes.push_back(TCubeInstance{model, lines.NodeColor, pull});
      const TScreenRect rect = ProjectBox(model, glm::vec3(-0.5f), glm::vec3(0.5f), 1.0f);
      out.nodeCubesRect = Union(out.nodeCubesRect, rect);
      items_.push_back(TItem{KeyOf(&lines, 128 + static_cast<int>(i)),
                             TDigest().Of(model).Of(lines.NodeColor).Of(pull).Value(), rect});
    }
  }
}

void TDrawDataBuilder::CollectGrid(const TGLXYZGrid& grid, const glm::mat4& m) {
  TDrawData& out = *out_;
  // The sample lists are members that are filled anew for each grid, which lets their storage be
  // used again.
  TGLHeightField::SamplePoints(grid.XSamplingScale, true, gridXs_);
  TGLHeightField::SamplePoints(grid.YSamplingScale, true, gridYs_);
  const float width = std::max(grid.LineWidth, 1.0f);
  const float pull = LinePull(width, out.focalPixels);
  const float x0 = grid.XSamplingScale.Min, x1 = grid.XSamplingScale.Max;
  const float y0 = grid.YSamplingScale.Min, y1 = grid.YSamplingScale.Max;
  const std::size_t first = out.segments.size();
  auto add = [&](glm::vec3 a, glm::vec3 b) {
    out.segments.push_back(TSegment{glm::vec3(m * glm::vec4(a, 1.0f)), width,
                                    glm::vec3(m * glm::vec4(b, 1.0f)), pull, grid.LineColor});
  };
  // Each y sample gives a line across the full x range and each x sample one across the full y
  // range: 5 and 4 samples make 9 segments.
  for (float y : gridYs_) add({x0, y, 0.0f}, {x1, y, 0.0f});
  for (float x : gridXs_) add({x, y0, 0.0f}, {x, y1, 0.0f});
  // The grid is one thing on screen: its corners bound it.
  const std::size_t count = out.segments.size() - first;
  // Without segments there is no element at `first` to take the digest from.
  if (count == 0) return;
  const glm::vec3 corners[4] = {
      glm::vec3(m * glm::vec4(x0, y0, 0.0f, 1.0f)), glm::vec3(m * glm::vec4(x1, y0, 0.0f, 1.0f)),
      glm::vec3(m * glm::vec4(x1, y1, 0.0f, 1.0f)), glm::vec3(m * glm::vec4(x0, y1, 0.0f, 1.0f))};
  const TScreenRect rect = ProjectPoints(corners, 4, 0.5f * width + 2.0f);
  out.segmentsRect = Union(out.segmentsRect, rect);
  // The whole grid is a single item hashed over all its segments, so one changed line causes the
  // grid's full rectangle to be redrawn.
  items_.push_back(TItem{KeyOf(&grid, 0),
                         TDigest().Add(&out.segments[first], count * sizeof(TSegment)).Value(),
                         rect});
}

void TDrawDataBuilder::CollectOverlay(TGLBaseSceneObject* object) {
  if (object->Kind() == TObjectKind::hudText) {
    auto* text = static_cast<TGLHUDText*>(object);
    AddText(text, 0, text->BitmapFont, text->Text, glm::vec2(text->Position), text->ModulateColor);
    return;
  }
  auto* control = static_cast<TGLBaseControl*>(object);
  const glm::vec2 topLeft{control->Left(), control->Top()};
  const glm::vec2 size{control->Width(), control->Height()};
  // The captions' offsets grow with the skin.
  const TUiScale scale = control->GuiLayout != nullptr ? control->GuiLayout->Scale : TUiScale();
  if (object->Kind() == TObjectKind::label) {
    if (control->BitmapFont == nullptr) return;
    // Centres the character height in the label and then lifts it by the scaled raise: Top 100,
    // Height 40 and CharHeight 16 give 112 before the raise.
    const float y =
        control->Top() +
        (control->Height() - static_cast<float>(control->BitmapFont->CharHeight())) / 2.0f -
        scale.Px(TGLLabel::kCaptionRaise);
    AddText(control, 0, control->BitmapFont, control->Caption,
            {control->Left() + scale.Px(TGLLabel::kCaptionIndent), y}, control->DefaultColor);
    return;
  }
  // Points at the name instead of copying it. The same choice serves both the tiles and the centre
  // region further down, so the caption is centred in the skin that is really shown.
  const std::string* skinName = &control->GuiLayoutName;
  if (object->Kind() == TObjectKind::button) {
    const auto* button = static_cast<TGLButton*>(object);
    if (button->Pressed || button->Focused) skinName = &button->GuiLayoutNamePressed;
  }
  if (control->GuiLayout != nullptr) {
    // Remembers where this control's quads begin; all quads from here to the end of the list form
    // its run.
    const std::size_t first = out_->quads.size();
    control->GuiLayout->TileComponent(*skinName, topLeft, size, out_->quads);
    AddOverlayRun(control, 0, first, control->GuiLayout->Skin());
  }
  if (object->Kind() == TObjectKind::button && control->BitmapFont != nullptr &&
      !control->Caption.empty()) {
    // The caption is centred in the whole control unless a layout narrows the region to its centre
    // part.
    glm::vec2 centerTopLeft = topLeft, centerSize = size;
    if (control->GuiLayout != nullptr) {
      control->GuiLayout->CenterRegion(*skinName, topLeft, size, centerTopLeft, centerSize);
    }
    const glm::vec2 extent = control->BitmapFont->TextExtent(control->Caption);
    // Half of the space left over goes before the text: a centre 100 wide with a caption 60 wide
    // starts it 20 pixels in. A caption wider than the centre sticks out equally on both sides.
    const glm::vec2 origin = centerTopLeft + 0.5f * (centerSize - extent) -
                             glm::vec2(0.0f, scale.Px(TGLButton::kCaptionRaise));
    // Added after the skin so that it is painted over it. Part number 1 keeps it apart from the
    // skin's 0, so a new caption on an unchanged skin damages only the text's rectangle.
    AddText(control, 1, control->BitmapFont, control->Caption, origin, control->DefaultColor);
  }
}

void TDrawDataBuilder::AddText(const TGLBaseSceneObject* owner, int sub, TGLWindowsBitmapFont* font,
                               const std::string& text, glm::vec2 origin, glm::vec4 color) {
  if (font == nullptr || text.empty()) return;
  const std::size_t first = out_->quads.size();
  font->LayoutText(text, origin, color, out_->quads);
  AddOverlayRun(owner, sub, first, &font->Atlas());
}

// Registers the quads appended since `firstQuad` as one thing on screen: it bounds them, hashes
// them together with their picture and hands them to a batch. Nothing may be appended to the quads
// between the layout and this call.
void TDrawDataBuilder::AddOverlayRun(const TGLBaseSceneObject* owner, int sub,
                                     std::size_t firstQuad, const TGLImage* texture) {
  const std::vector<TOverlayQuad>& quads = out_->quads;
  if (quads.size() <= firstQuad) return;
  // Starts inside out, so that the first quad sets all four sides.
  TScreenRect r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (std::size_t i = firstQuad; i < quads.size(); ++i) {
    const TOverlayQuad& q = quads[i];
    // Corners are snapped to whole pixels when drawn; one pixel more on every side covers it.
    r.x0 = std::min(r.x0, static_cast<int>(std::floor(std::min(q.p0.x, q.p1.x))) - 1);
    r.y0 = std::min(r.y0, static_cast<int>(std::floor(std::min(q.p0.y, q.p1.y))) - 1);
    r.x1 = std::max(r.x1, static_cast<int>(std::ceil(std::max(q.p0.x, q.p1.x))) + 1);
    r.y1 = std::max(r.y1, static_cast<int>(std::ceil(std::max(q.p0.y, q.p1.y))) + 1);
  }
  const TScreenRect view = FullView();
  r = {std::max(r.x0, view.x0), std::max(r.y0, view.y0), std::min(r.x1, view.x1),
       std::min(r.y1, view.y1)};
  TDigest d;
  d.Add(&quads[firstQuad], (quads.size() - firstQuad) * sizeof(TOverlayQuad));
  if (texture != nullptr) d.Of(texture->Id()).Of(texture->Width).Of(texture->Height);
  const std::uint64_t digest = d.Value();
  // Quads that were dropped leave no item behind, so they cause no damage either.
  if (!AddBatch(texture, firstQuad, r)) return;
  items_.push_back(TItem{KeyOf(owner, sub), digest, r});
}

bool TDrawDataBuilder::AddBatch(const TGLImage* texture, std::size_t firstQuad,
                                const TScreenRect& rect) {
  std::vector<TOverlayQuad>& quads = out_->quads;
  std::vector<TOverlayBatch>& batches = out_->batches;
  const std::size_t count = quads.size() - firstQuad;
  if (count == 0) return false;
  if (texture != nullptr && (texture->Width <= 0 || texture->Height <= 0)) {
    // A picture that is missing its pixels cannot be drawn from.
    quads.resize(firstQuad);
    return false;
  }
  const int picture = Picture(texture);
  // Blending costs a read of every covered pixel; skins are opaque and need none of it.
  bool blend = picture >= 0 && !out_->pictures[static_cast<std::size_t>(picture)].opaque;
  // One quad with a colour alpha below 1 is enough to make the run blend, even over an opaque
  // picture.
  for (std::size_t i = firstQuad; i < quads.size(); ++i) blend = blend || quads[i].color.a < 1.0f;
  if (!batches.empty()) {
    TOverlayBatch& last = batches.back();
    // Plain quads (all there is without a picture) ignore the texture, so they join any batch.
    if (last.picture == picture || picture < 0 || last.picture < 0) {
      // A batch of plain quads so far takes on the first picture that joins it.
      if (last.picture < 0) last.picture = picture;
      last.quadCount += count;
      last.blend = last.blend || blend;
      last.rect = Union(last.rect, rect);
      return true;
    }
  }
  batches.push_back(TOverlayBatch{picture, firstQuad, count, blend, rect});
  return true;
}

// ---- Where things land ---------------------------------------------------------------------

TScreenRect TDrawDataBuilder::ProjectBox(const glm::mat4& model, glm::vec3 min, glm::vec3 max,
                                         float padPixels) {
  glm::vec3 corners[8];
  // The three low bits of `i` choose the maximum or minimum along x, y and z: corner 5 is max x,
  // min y, max z.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                          (i & 4) ? max.z : min.z};
    corners[i] = glm::vec3(model * glm::vec4(local, 1.0f));
  }
  return ProjectPoints(corners, 8, padPixels);
}

TScreenRect TDrawDataBuilder::ProjectPoints(const glm::vec3* points, int count, float padPixels) {
  const TDrawData& out = *out_;
  // Without a camera nothing can be placed, so each thing is taken to cover the whole view.
  if (!out.hasCamera) return FullView();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const auto w = static_cast<float>(out.viewWidth), h = static_cast<float>(out.viewHeight);
  for (int i = 0; i < count; ++i) {
    const glm::vec4 c = viewProjection_ * glm::vec4(points[i], 1.0f);
    // A point at or behind the eye has no place on screen: take the whole view.
    if (c.w <= 1e-4f) return FullView();
    const float px = (c.x / c.w + 1.0f) * 0.5f * w;
    // Screen rows count downwards while clip space y points up, hence the reversed sign: y = 1
    // lands on row 0.
    const float py = (1.0f - c.y / c.w) * 0.5f * h;
    x0 = std::min(x0, px);
    x1 = std::max(x1, px);
    y0 = std::min(y0, py);
    y1 = std::max(y1, py);
  }
  const TScreenRect view = FullView();
  // Clamped while still a float, because converting a value beyond the range of int is undefined.
  // Something wholly outside collapses onto the edge: in a view 800 wide, 900 to 950 becomes 800
  // to 800.
  const auto clampTo = [](float v, int lo, int hi) {
    return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
  };
  return {clampTo(std::floor(x0 - padPixels), view.x0, view.x1),
          clampTo(std::floor(y0 - padPixels), view.y0, view.y1),
          clampTo(std::ceil(x1 + padPixels), view.x0, view.x1),
          clampTo(std::ceil(y1 + padPixels), view.y0, view.y1)};
}

// ---- Damage --------------------------------------------------------------------------------

void TDrawDataBuilder::ComputeDamage(std::uint64_t globalDigest) {
  TDrawData& out = *out_;
  const auto byKey = [](const TItem& a, const TItem& b) { return a.key < b.key; };
  // The walk below needs ascending keys on both sides; `previous_` already has them, as it was
  // sorted here a frame ago.
  std::sort(items_.begin(), items_.end(), byKey);
  // The first frame has nothing to compare with, and after a global change the comparison would
  // not tell what looks different.
  if (!valid_ || globalDigest != previousGlobal_) {
    out.fullRedraw = true;
    out.damage.push_back(FullView());
  } else {
    // Both lists are sorted by key: walk them side by side.
    std::size_t i = 0, j = 0;
    while (i < items_.size() || j < previous_.size()) {
      // The smaller key is always handled first. With keys 1, 2 before and 2, 3 now, 1 went, 2 is
      // compared and 3 appeared.
      if (j == previous_.size() || (i < items_.size() && items_[i].key < previous_[j].key)) {
        AddDamageRect(out.damage, items_[i++].rect);  // appeared
      } else if (i == items_.size() || previous_[j].key < items_[i].key) {
        AddDamageRect(out.damage, previous_[j++].rect);  // went
      } else {
        if (items_[i].digest != previous_[j].digest || items_[i].rect != previous_[j].rect) {
          // Both places count: the old one must be painted over and the new one drawn.
          AddDamageRect(out.damage, previous_[j].rect);
          AddDamageRect(out.damage, items_[i].rect);
        }
        ++i;
        ++j;
      }
    }
    if (out.damage.size() == 1 && out.damage[0] == FullView()) out.fullRedraw = true;
  }
  // This frame's items become the next comparison's past. Swapping keeps the storage of both
  // lists, and Build empties `items_` before it is filled again.
  std::swap(items_, previous_);
  previousGlobal_ = globalDigest;
  valid_ = true;
}

}  // namespace vantrel
