// Shared set-up of the render tests: a viewer on the real SDL backend and frames read back.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_object.h"
#include "engine/viewer.h"
#include "fake_clocks.h"
#include "gl/renderer.h"
#include "sdl/viewer_backend.h"

namespace vantrel::test_support {

// The pixels of one rendered frame, addressed from the top-left corner like the viewer's.
struct TFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // bottom row first, as OpenGL reads them

  // Outside the frame: (-1, -1, -1), which no colour matches.
  glm::ivec3 At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::ivec3(-1);
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  bool Is(int x, int y, glm::ivec3 rgb, int tolerance = 3) const {
    const glm::ivec3 d = glm::abs(At(x, y) - rgb);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
  }
};

// Names parameterised cases after their Name field.
struct TByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& p) const {
    return p.param.name;
  }
};

inline glm::ivec3 Bytes(glm::vec3 c) {
  return glm::ivec3(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// A viewer with the scene camera of the game: at (3, 8, 4) looking at (3, 0, -3), focal length
// 100, on SDL's offscreen driver at the desktop size it reports (1024 x 768).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<TSdlViewerBackend>(true);
    backend_ = backend.get();
    viewer_ = std::make_unique<TGLFullScreenViewer>(clock_, std::move(backend));
    viewer_->UseCurrentResolution();
    viewer_->Active(true);
    ASSERT_TRUE(viewer_->IsActive());
    target_ = root_.AddNewChild<TGLDummyCube>("target");
    target_->Position = {3.0f, 0.0f, -3.0f};
    camera_ = root_.AddNewChild<TGLCamera>("camera");
    camera_->Position = {3.0f, 8.0f, 4.0f};
    camera_->TargetObject = target_;
    camera_->FocalLength = 100.0f;
    camera_->DepthOfView = 1000.0f;
    viewer_->SceneRoot = &root_;
    viewer_->Camera = camera_;
    viewer_->BackgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  }

  // Renders a frame, reads it back and presents it.
  TFrame Draw() {
    backend_->Render(*viewer_);
    TFrame f = ReadBack();
    backend_->Present();
    return f;
  }

  TFrame ReadBack() const {
    TFrame f;
    backend_->DrawableSize(f.width, f.height);
    f.rgba.resize(static_cast<std::size_t>(f.width) * f.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
  }

  // Where a world point appears, in pixels from the top-left corner.
  glm::vec2 Project(glm::vec3 world) const {
    const glm::vec4 c = camera_->ProjectionMatrix(viewer_->Width, viewer_->Height) *
                        camera_->ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(viewer_->Width),
            (1.0f - ndc.y) * 0.5f * static_cast<float>(viewer_->Height)};
  }
  glm::ivec2 PixelOf(glm::vec3 world) const { return glm::ivec2(glm::floor(Project(world))); }

  // Whether a pick at the pixel where `top` appears, a point on a surface facing up, finds that
  // surface: its height to a thousandth, its place across to 0.05.
  ::testing::AssertionResult PicksTopAt(glm::vec3 top) {
    constexpr float kAcross = 0.05f;
    const glm::vec2 pixel = Project(top);
    const glm::vec3 picked =
        viewer_->PixelToWorld(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    if (std::abs(picked.y - top.y) <= 1e-3f && std::abs(picked.x - top.x) <= kAcross &&
        std::abs(picked.z - top.z) <= kAcross) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "picked " << glm::to_string(picked) << " for " << glm::to_string(top);
  }

  const TRenderStats& Stats() const { return backend_->Renderer()->LastFrameStats(); }

  TFakeFrameClock clock_;
  TSdlViewerBackend* backend_ = nullptr;
  std::unique_ptr<TGLFullScreenViewer> viewer_;
  TGLDummyCube root_{"root"};
  TGLDummyCube* target_ = nullptr;
  TGLCamera* camera_ = nullptr;
};

}  // namespace vantrel::test_support
