// The frame loop over emscripten's main loop at the browser's own pace (requestAnimationFrame).
#include "web/animation_frames.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace vantrel {
namespace {

std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

void OneFrame() {
  if (!Frame()()) {
    emscripten_cancel_main_loop();
    Frame() = nullptr;
  }
}

}  // namespace

void RunOnAnimationFrames(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // fps 0: the browser's animation frames; false: main goes on and returns.
  emscripten_set_main_loop(OneFrame, 0, EM_FALSE);
}

}  // namespace vantrel
