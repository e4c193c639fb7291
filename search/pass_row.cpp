// SPDX-License-Identifier: MIT
#include "search/pass_row.hpp"

#include "search/factorials.hpp"

#include <stdexcept>

namespace morvane {

// One walk from left to right, with row.count as the index of the next number. "#12%+#3%" gives
// numbers 12 and 3, openingAt 0 and 5, closingAt 3 and 7, and '+' as signs[0].
PassRow ReadPassRow(const PassText& pass) {
  PassRow row;
  const char* text = pass.text.data();
  // A '#' belongs to the number after it, a '%' to the number before it.
  for (int i = 0; i < pass.length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // A later digit of a number that was read whole at its first digit.
      if (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') continue;
      if (row.count == kMaxRowNumbers) throw std::length_error("row too long");
      int n = 0;
      for (int k = i; text[k] >= '0' && text[k] <= '9'; ++k) n = n * 10 + (text[k] - '0');
      row.numbers[row.count++] = n;
    } else if (c == '#' && row.count < kMaxRowNumbers) {
      row.openingAt[row.count] = static_cast<std::uint8_t>(i);
    } else if (row.count == 0) {
      continue;  // nothing to close or to follow yet
    } else if (c == '%') {
      row.closingAt[row.count - 1] = static_cast<std::uint8_t>(i);
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      // A further sign before the next number replaces this one.
      row.signs[row.count - 1] = c;
    }
  }
  return row;
}

CandidateStructure StructureOf(const PassRow& row, int markable, const Placement* placement,
                               std::uint32_t mask) {
  CandidateStructure candidate;
  candidate.count = row.count;
  for (int k = 0; k < row.count; ++k) {
    // With markable 3, mask 4 (binary 100) marks number 0 and mask 1 marks number 2. Testing k <
    // markable first keeps the shift count from going negative.
    const bool marked = k < markable && ((mask >> (markable - 1 - k)) & 1) != 0;
    // Factorial throws for a marked number above 20; an unmarked one is taken as it is.
    candidate.numbers[k] =
        marked ? static_cast<std::int64_t>(Factorial(row.numbers[k])) : row.numbers[k];
    // Nothing follows the last number, so its sign is not carried over.
    if (k + 1 < row.count) candidate.signs[k] = row.signs[k];
  }
  for (int g = 0; placement != nullptr && g < placement->count; ++g) {
    candidate.opensBefore[placement->groups[g].first] = true;
    candidate.closesAfter[placement->groups[g].last] = true;
  }
  return candidate;
}

}  // namespace morvane
