// The game's frames, driven by the browser's animation frames.
#pragma once

#include <functional>

namespace vantrel {

// Calls `frame` once per animation frame of the page until it returns false; returns at once (the
// browser calls back after main has returned).
void RunOnAnimationFrames(std::function<bool()> frame);

}  // namespace vantrel
