// A viewer backend for render tests at any screen size: SDL's offscreen driver gives a context,
// and the frames go into a framebuffer object of the chosen size, which the form takes for the
// desktop. The frames are drawn by a renderer of the chosen dialect (the es one, as a browser's
// is, runs in the same desktop context).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/viewer.h"
#include "gl/renderer.h"
#include "sdl/viewer_backend.h"

namespace vantrel::test_support {

class TSizedViewBackend final : public IViewerBackend {
 public:
  TSizedViewBackend(int width, int height, TGLDialect dialect = TGLDialect::desktop)
      : width_(width), height_(height), dialect_(dialect) {}
  ~TSizedViewBackend() override {
    own_.reset();  // while the context lives
    if (fbo_ != 0) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(2, buffers_);
    }
  }

  void DesktopMode(int& w, int& h, int& bpp) override {
    w = width_;
    h = height_;
    bpp = 24;
  }
  void Open(TGLFullScreenViewer& viewer) override {
    inner_.Open(viewer);
    // The window hands the viewer its drawable's size; the screen is the framebuffer object's.
    KeepViewSize(viewer);
    if (fbo_ != 0) return;
    if (dialect_ != TGLDialect::desktop) own_ = std::make_unique<TGLRenderer>(nullptr, dialect_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
  }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool DrawsFrames() const override { return true; }
  void Render(TGLFullScreenViewer& viewer) override {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // The framebuffer object keeps its picture from frame to frame: every frame drawn is the
    // one it shows.
    Renderer().Render(viewer.BuildDrawData(), width_, height_, 1);
    Renderer().Presented();
  }
  // The screen is the framebuffer object: the offscreen window's own size, which its events
  // report, is not the view's.
  void PumpEvents(TGLFullScreenViewer& viewer) override {
    inner_.PumpEvents(viewer);
    KeepViewSize(viewer);
  }
  void KeepViewSize(TGLFullScreenViewer& viewer) const {
    if (viewer.Width == width_ && viewer.Height == height_) return;
    viewer.Width = width_;
    viewer.Height = height_;
    if (viewer.OnResize) viewer.OnResize();
  }
  void Present() override {}
  glm::vec3 PixelToWorld(TGLFullScreenViewer&, int x, int y) override {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return Renderer().PixelToWorld(x, y);
  }

  TGLRenderer& Renderer() { return own_ != nullptr ? *own_ : *inner_.Renderer(); }
  // The picture of the last frame, RGB, rows from the top.
  std::vector<std::uint8_t> ReadRgb() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t from = (static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4;
        const std::size_t to = (static_cast<std::size_t>(y) * width_ + x) * 3;
        for (int c = 0; c < 3; ++c) rgb[to + c] = rgba[from + c];
      }
    }
    return rgb;
  }

 private:
  TSdlViewerBackend inner_{true};
  int width_, height_;
  TGLDialect dialect_;
  std::unique_ptr<TGLRenderer> own_;  // of a dialect other than the desktop's
  GLuint fbo_ = 0;
  GLuint buffers_[2] = {0, 0};
};

}  // namespace vantrel::test_support
