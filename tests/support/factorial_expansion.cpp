// SPDX-License-Identifier: MIT
#include "tests/support/factorial_expansion.hpp"

#include "search/factorials.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace morvane::test_support {
namespace {

// Rewrites an expression text with each marked number replaced by the digits of its factorial. One
// overload scans for marks, walks back over the digits before each, and builds the result in a
// string that is copied out only if it fits. The in-place overload expands into a buffer of its
// own and copies that back.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint8_t ExpandFactorials(const char* text, std::uint8_t length, TextBuffer& expanded) {
  std::string out;
  int from = 0;  // everything before it is written
  for (int at = 0; at < length; ++at) {
    if (text[at] != '!') continue;
    int start = at;
    while (start > from && IsDigit(text[start - 1])) --start;
    out.append(text + from, text + start);
    // In "3!!" the first mark writes 6 and moves from past itself, so the second finds no digits
    // left: the result is "6!".
    if (start == at) {
      out += '!';  // a mark without a number stays as it is
    } else {
      int n = 0;
      // Capping at 1000 on each step keeps a long run of digits from overflowing int.
      for (int k = start; k < at; ++k) n = std::min(n * 10 + (text[k] - '0'), 1000);
      char digits[20];
      out.append(digits, FactorialText(digits, static_cast<std::uint8_t>(std::min(n, 255))));
    }
    from = at + 1;
  }
  out.append(text + from, text + length);
  if (out.size() > expanded.size()) throw std::length_error("expanded text too long");
  std::memcpy(expanded.data(), out.data(), out.size());
  return static_cast<std::uint8_t>(out.size());
}

std::uint8_t ExpandFactorials(TextBuffer& text, std::uint8_t length) {
  TextBuffer expanded;
  const std::uint8_t newLength = ExpandFactorials(text.data(), length, expanded);
  std::memcpy(text.data(), expanded.data(), newLength);
  return newLength;
}

}  // namespace morvane::test_support
