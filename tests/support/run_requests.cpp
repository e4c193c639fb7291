// SPDX-License-Identifier: MIT
#include "tests/support/run_requests.hpp"

#include "search/expression_templates.hpp"

#include <utility>

namespace morvane::test_support {

// Builds run requests and sign codes, so tests can state their input as a row item and plain text.
RunRequest MakeRequest(int rowItem, std::string year, std::string tolerance, OptionBoxes boxes) {
  RunRequest request;
  request.rowItem = rowItem;
  request.rowLabel = std::string(RowLabel(rowItem));
  request.yearText = std::move(year);
  request.toleranceText = std::move(tolerance);
  request.options = boxes;
  return request;
}

std::uint32_t SignCodeOf(std::string_view signs) {
  std::uint32_t code = 0;
  for (const char sign : signs) {
    code = code * 4 + static_cast<std::uint32_t>(std::string_view("+-*/").find(sign));
  }
  return code;
}

}  // namespace morvane::test_support
