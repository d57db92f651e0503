// A store of linked shader programs kept between runs, so that a later start loads them instead
// of compiling them again.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Where the renderer keeps the driver's binaries of its programs, one entry per program name.
// A store may lose, refuse or damage anything: the renderer checks what it loads and compiles
// from source whenever an entry is missing, stale or unusable, only more slowly.
class IProgramBinaries {
 public:
  virtual ~IProgramBinaries() = default;
  // The bytes last saved under `name`; empty when there are none.
  virtual std::string Load(std::string_view name) = 0;
  virtual void Save(std::string_view name, std::string_view bytes) = 0;
};

}  // namespace vantrel
