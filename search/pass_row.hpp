// SPDX-License-Identifier: MIT
#pragma once

#include "search/exact_value.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"

#include <array>
#include <cstdint>

namespace morvane {

// The numbers and signs of a pass's row as its text has them, and where the
// bracket markers of each number stand in the text.
struct PassRow {
  int count = 0;
  std::array<int, kMaxRowNumbers> numbers{};
  std::array<char, kMaxRowNumbers> signs{};              // signs[k] stands after numbers[k]
  std::array<std::uint8_t, kMaxRowNumbers> openingAt{};  // of the '#' before each number
  std::array<std::uint8_t, kMaxRowNumbers> closingAt{};  // of the '%' after it
};

// Throws std::length_error for a text of more than kMaxRowNumbers numbers.
PassRow ReadPassRow(const PassText& text);

// The candidate of a placement (none: no brackets) and factorial mask. Mask
// bit (markable - 1 - k) marks number k; only the first `markable` numbers
// carry a mark.
CandidateStructure StructureOf(const PassRow& row, int markable, const Placement* placement,
                               std::uint32_t mask);

}  // namespace morvane
