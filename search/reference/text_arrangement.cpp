// SPDX-License-Identifier: MIT
#include "search/reference/text_arrangement.hpp"

#include <stdexcept>

namespace morvane {

// Reads the candidate in one left-to-right scan, in which the count of numbers met so far gives
// the index for both brackets and signs.
TextArrangement ReadTextArrangement(const char* text) {
  TextArrangement read;
  int openedAt = -1;
  for (const char* c = text; *c != '\0'; ++c) {
    const bool digit = *c >= '0' && *c <= '9';
    if (digit && (c == text || c[-1] < '0' || c[-1] > '9')) {
      if (read.count == kMaxRowNumbers) throw std::length_error("a text of too many numbers");
      ++read.count;
    }
    if (*c == '(') openedAt = read.count;
    // In "(1+2)*3" the "(" comes at count 0 and the ")" at count 2, which gives the group {0, 1}.
    if (*c == ')' && read.placement.count < 3 && openedAt >= 0)
      read.placement.groups[read.placement.count++] = {openedAt, read.count - 1};
    if ((*c == '+' || *c == '-' || *c == '*' || *c == '/') && read.count > 0 &&
        read.count < kMaxRowNumbers)
      read.signs[read.count - 1] = *c;
  }
  return read;
}

}  // namespace morvane
