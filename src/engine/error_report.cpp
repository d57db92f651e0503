// The error report's wording rule; the report itself is in sdl_error_report.cpp.
#include "engine/error_report.h"

#include <cctype>

namespace vantrel {

std::string WithFullStop(const std::string& message) {
  if (!message.empty() && std::isalnum(static_cast<unsigned char>(message.back()))) {
    return message + ".";
  }
  return message;
}

}  // namespace vantrel
