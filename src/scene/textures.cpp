// The scene's pictures, made from fixed-seed noise so that every run draws the same ones.
#include "scene/textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vantrel {
namespace {

using TRgb = glm::vec3;  // 0..255 per channel

// A hash of a lattice point: the same input always gives the same value in [0, 1).
float Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^
                    (static_cast<std::uint32_t>(y) * 0xD8163841u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

// Value noise in [0, 1): lattice values blended smoothly between the points.
// Rounds down; cheaper than std::floor where that is a library call.
int FloorInt(float v) {
  const int i = static_cast<int>(v);
  return v < static_cast<float>(i) ? i - 1 : i;
}

float Noise(float x, float y, std::uint32_t seed) {
  const int ix = FloorInt(x), iy = FloorInt(y);
  const float fx = static_cast<float>(ix), fy = static_cast<float>(iy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sum of octaves of value noise, normalised to [0, 1).
float Fbm(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 1013u);
    total += amplitude;
    amplitude *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
  }
  return sum / total;
}

std::shared_ptr<TGLImage> NewPicture(int width, int height) {
  auto image = std::make_shared<TGLImage>();
  image->Width = width;
  image->Height = height;
  image->Pixels.resize(static_cast<std::size_t>(width * height) * 4);
  return image;
}

void Put(TGLImage& image, int x, int y, TRgb c) {
  std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((y * image.Width + x) * 4)];
  const TRgb v = glm::clamp(c, 0.0f, 255.0f);
  p[0] = static_cast<std::uint8_t>(v.r + 0.5f);
  p[1] = static_cast<std::uint8_t>(v.g + 0.5f);
  p[2] = static_cast<std::uint8_t>(v.b + 0.5f);
  p[3] = 255;
}

}  // namespace

std::shared_ptr<TGLImage> MakeWoodGrainPicture() {
  constexpr int kSize = 128;
  auto image = NewPicture(kSize, kSize);
  const TRgb light(172.0f, 94.0f, 60.0f), dark(112.0f, 50.0f, 30.0f);
  const TRgb edge(64.0f, 72.0f, 88.0f);  // the bluish grey the board weathers to at its rim
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Growth rings seen from the side: bands along x, bent by slow noise.
      const float bend = Fbm(fx / 64.0f, fy / 40.0f, 11u, 2);
      const float rings = fy / 10.0f + 4.0f * bend;
      const float band = std::pow(0.5f + 0.5f * std::sin(rings * 6.2831853f), 3.0f);
      // Fine fibres: noise stretched far along the grain.
      const float fibre = Fbm(fx / 40.0f, fy / 1.5f, 23u, 2);
      TRgb c = glm::mix(light, dark, 0.75f * band) * (0.85f + 0.3f * fibre);
      // Towards the edges: darker and bluish grey.
      const float toEdge = static_cast<float>(std::min({x, y, kSize - 1 - x, kSize - 1 - y}));
      const float e = 1.0f - std::clamp(toEdge / 30.0f, 0.0f, 1.0f);
      c = glm::mix(c, edge, 0.85f * Smooth(e)) * (1.0f - 0.35f * e);
      Put(*image, x, y, c);
    }
  }
  return image;
}

std::shared_ptr<TGLImage> MakeGranitePicture() {
  constexpr int kWidth = 256, kHeight = 128;
  constexpr float kCrystal = 5.0f;  // pixels between crystal centres
  auto image = NewPicture(kWidth, kHeight);
  const TRgb feldspar(158.0f, 74.0f, 56.0f), deepRed(118.0f, 50.0f, 40.0f);
  const TRgb mica(36.0f, 26.0f, 28.0f), quartz(210.0f, 186.0f, 172.0f);
  // Each crystal's centre (jittered within its grid cell) and colour, for the cells from -1
  // to one past the picture's edge.
  constexpr int kCellsX = kWidth / 5 + 3, kCellsY = kHeight / 5 + 3;
  struct TCrystal {
    glm::vec2 centre;
    TRgb color;
  };
  std::vector<TCrystal> crystals(static_cast<std::size_t>(kCellsX * kCellsY));
  for (int j = -1; j < kCellsY - 1; ++j) {
    for (int i = -1; i < kCellsX - 1; ++i) {
      TCrystal& k = crystals[static_cast<std::size_t>((j + 1) * kCellsX + i + 1)];
      k.centre = glm::vec2(static_cast<float>(i) + Hash(i, j, 61u),
                           static_cast<float>(j) + Hash(i, j, 67u)) *
                 kCrystal;
      const float kind = Hash(i, j, 71u);
      k.color = (kind < 0.16f   ? mica
                 : kind < 0.28f ? quartz
                 : kind < 0.52f ? deepRed
                                : feldspar) *
                (0.85f + 0.3f * Hash(i, j, 73u));
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      // Crystals: the cells of jittered points, each of one mineral.
      const int gx = static_cast<int>(fx / kCrystal), gy = static_cast<int>(fy / kCrystal);
      float nearest = 1e9f, second = 1e9f;  // squared distances
      const TCrystal* own = nullptr;
      for (int j = gy - 1; j <= gy + 1; ++j) {
        for (int i = gx - 1; i <= gx + 1; ++i) {
          const TCrystal& k = crystals[static_cast<std::size_t>((j + 1) * kCellsX + i + 1)];
          const glm::vec2 d = glm::vec2(fx, fy) - k.centre;
          const float d2 = glm::dot(d, d);
          if (d2 < nearest) {
            second = nearest;
            nearest = d2;
            own = &k;
          } else if (d2 < second) {
            second = d2;
          }
        }
      }
      TRgb c = own->color;
      // Broad clouding of the stone and faint grain boundaries.
      c *= 0.85f + 0.3f * Fbm(fx / 48.0f, fy / 48.0f, 31u, 3);
      if (std::sqrt(second) - std::sqrt(nearest) < 0.7f) c *= 0.85f;
      c *= 0.94f + 0.12f * Hash(x, y, 43u);
      Put(*image, x, y, c);
    }
  }
  return image;
}

std::shared_ptr<TGLImage> MakeRivetedPlatePicture() {
  constexpr int kSize = 256;
  constexpr int kRivetStep = 32;   // rivets along a row
  constexpr int kRowStep = 64;     // between rows
  constexpr float kRadius = 5.0f;  // of a rivet head
  auto image = NewPicture(kSize, kSize);
  const glm::vec3 light = glm::normalize(glm::vec3(-1.0f, -1.0f, 1.6f));  // from the top left
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Brushed steel: long horizontal streaks.
      float v = 72.0f + 16.0f * (Fbm(fx / 64.0f, fy / 1.2f, 53u, 2) - 0.5f) +
                6.0f * (Fbm(fx / 24.0f, fy / 24.0f, 59u, 3) - 0.5f);
      // Plates overlap along each row of rivets: a dark groove there, lit just below.
      const int inRow = (y + kRowStep / 2) % kRowStep;
      if (inRow == 0) v *= 0.45f;
      if (inRow == 1) v *= 1.25f;
      // The nearest rivet: rows at 32, 96, 160, 224; along a row at 16, 48, ...
      const auto cx = static_cast<float>(x / kRivetStep * kRivetStep + kRivetStep / 2);
      const auto cy = static_cast<float>(y / kRowStep * kRowStep + kRowStep / 2);
      const float dx = fx + 0.5f - cx, dy = fy + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < kRadius) {
        // A dome lit from the top left.
        const glm::vec3 n(dx / kRadius, dy / kRadius,
                          std::sqrt(1.0f - (d * d) / (kRadius * kRadius)));
        const float lit = std::max(0.0f, glm::dot(n, light));
        v = 40.0f + 120.0f * lit + 40.0f * std::pow(lit, 12.0f);
      } else {
        // Its shadow falls to the bottom right.
        const float sx = dx - 1.5f, sy = dy - 1.5f;
        if (std::sqrt(sx * sx + sy * sy) < kRadius + 0.5f) v *= 0.55f;
      }
      Put(*image, x, y, TRgb(v * 0.97f, v, v * 1.05f));
    }
  }
  return image;
}

TScenePictures MakeScenePictures() {
  return {MakeWoodGrainPicture(), MakeGranitePicture(), MakeRivetedPlatePicture()};
}

}  // namespace vantrel
