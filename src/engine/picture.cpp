// Picture ids, handed out once each in a process.
#include "engine/picture.h"

#include <atomic>

namespace vantrel {

std::uint64_t NewPictureId() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace vantrel
