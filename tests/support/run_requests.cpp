// SPDX-License-Identifier: MIT
#include "tests/support/run_requests.hpp"

#include "search/expression_templates.hpp"

#include <utility>

namespace morvane::test_support {

RunRequest MakeRequest(int rowItem, std::string year, std::string tolerance, OptionBoxes boxes) {
  RunRequest request;
  request.rowItem = rowItem;
  request.rowLabel = std::string(RowLabel(rowItem));
  request.yearText = std::move(year);
  request.toleranceText = std::move(tolerance);
  request.options = boxes;
  return request;
}

}  // namespace morvane::test_support
