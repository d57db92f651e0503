// Viewer state shared by every backend: resolution, frame counting and picking.
#include "engine/viewer.h"

namespace vantrel {

void TGLFullScreenViewer::UseCurrentResolution() {
  if (!backend_) return;
  int w = Width, h = Height, bpp = PixelDepth;
  backend_->DesktopMode(w, h, bpp);
  Width = w;
  Height = h;
  PixelDepth = (bpp == 8 || bpp == 16 || bpp == 24) ? bpp : 32;
  // Opening again fits the open window to the new size.
  if (backend_->IsOpen()) backend_->Open(*this);
}

void TGLFullScreenViewer::Active(bool on) {
  if (!backend_) return;
  if (on && !backend_->IsOpen()) backend_->Open(*this);
  if (!on && backend_->IsOpen()) backend_->Close();
}

void TGLFullScreenViewer::RenderAndPump() {
  if (!IsActive()) return;
  backend_->Render(*this);
  frameRate_.Count(clock_.Seconds());
  backend_->PumpEvents(*this);
  if (IsActive()) backend_->Present();
}

glm::vec3 TGLFullScreenViewer::PixelToWorld(int x, int y) {
  if (!IsActive()) return glm::vec3(0.0f, 0.0f, -1.0e30f);
  return backend_->PixelToWorld(*this, x, y);
}

double TGLFullScreenViewer::FramesPerSecond() const {
  return frameRate_.PerSecond();
}

}  // namespace vantrel
