// The error report's wording rule and the plain report to standard error; the player's report
// (a message box) is the window system's, in sdl/error_box.cpp.
#include "base/error_report.h"

#include <cctype>
#include <cstdio>

namespace vantrel {
namespace {

class TStandardErrorReport final : public IErrorReport {
 public:
  void Report(const std::string& message) override {
    std::fprintf(stderr, "Vantrel: %s\n", WithFullStop(message).c_str());
    std::fflush(stderr);
  }
};

}  // namespace

IErrorReport& StandardErrorReport() {
  static TStandardErrorReport report;
  return report;
}

std::string WithFullStop(const std::string& message) {
  if (!message.empty() && std::isalnum(static_cast<unsigned char>(message.back()))) {
    return message + ".";
  }
  return message;
}

}  // namespace vantrel
