// The error report interface: one line to the player about something that went wrong.
#pragma once

#include <string>

namespace vantrel {

class IErrorReport {
 public:
  virtual ~IErrorReport() = default;
  virtual void Report(const std::string& message) = 0;
};

// Writes each message to standard error: the report of engine objects that are given no other
// (tools and tests that build them alone).
IErrorReport& StandardErrorReport();

// Adds a full stop to a message that ends in a letter or digit.
std::string WithFullStop(const std::string& message);

}  // namespace vantrel
