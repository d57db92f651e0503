// The program's heap policy, shared by the game and the benches that measure it.
#pragma once

#include <malloc.h>

namespace vantrel {

// glibc returns freed memory to the system after every frame by default, and the pages then fault
// in again on the next one; with the renderer's per-frame work that multiplies the cost of small
// draw calls. Keeping up to 512 MiB of free heap avoids it. Call once, at start-up.
inline void KeepFreedHeap() {
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

// Start-up frees more than any frame asks for again (the shader compiler's working set, decoded
// pictures and glyphs), and the threshold above would keep it all resident: hand it back before
// the first frame draws, and once more after the frame that builds the programs the first one did
// not need.
inline void ReturnStartUpHeap() {
  malloc_trim(0);
}

}  // namespace vantrel
