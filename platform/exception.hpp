// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace morvane {

// The program's base error, shown in the error box by the application object.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Raised when a text does not hold a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace morvane
