// SPDX-License-Identifier: MIT
#pragma once

#include "search/exact_value.hpp"
#include "search/placement_order.hpp"

#include <array>

namespace morvane {

// The brackets and signs of a candidate text, as the placers and the sweep
// wrote them: a run of digits is a number (a marked one's factorial digits
// included), a "(" opens a pair at the number after it, a ")" closes it at
// the one before.
struct TextArrangement {
  int count = 0;  // numbers
  Placement placement;
  std::array<char, kMaxRowNumbers - 1> signs{};  // signs[k] stands after number k
};

TextArrangement ReadTextArrangement(const char* text);

}  // namespace morvane
