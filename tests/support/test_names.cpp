// SPDX-License-Identifier: MIT
#include "tests/support/test_names.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace morvane::test_support {

// Turns any bytes into a name of letters, digits and underscores, the characters a parameterized
// test name may hold. Spelled-out bytes are set off by single underscores, and those left at the
// end are trimmed, so "-5" becomes minus_5 and "+-" becomes plus_minus.
std::string TestNameOf(std::string_view text) {
  constexpr std::size_t kLongest = 24;
  if (text.empty()) return "empty";
  std::string name;
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += static_cast<char>(c);
      continue;
    }
    const char* spelled = nullptr;
    switch (c) {
      case '-':
        spelled = "minus";
        break;
      case '+':
        spelled = "plus";
        break;
      case ' ':
        spelled = "blank";
        break;
      case '\t':
        spelled = "tab";
        break;
      case '\n':
        spelled = "newline";
        break;
      case '.':
        spelled = "dot";
        break;
      case '$':
        spelled = "dollar";
        break;
      default:
        break;
    }
    char hex[8];
    if (!spelled) {
      // The cast to unsigned char above keeps bytes from 0x80 up at two hex digits, as in xEF,
      // where a negative char would print more.
      std::snprintf(hex, sizeof hex, "x%02X", c);
      spelled = hex;
    }
    if (!name.empty() && name.back() != '_') name += '_';
    name += spelled;
    name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // Counts the bytes of the input, not of the name.
  if (text.size() > kLongest) name += "_of_" + std::to_string(text.size()) + "_bytes";
  return name;
}

}  // namespace morvane::test_support
