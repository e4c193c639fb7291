// SPDX-License-Identifier: MIT
#include "search/exact_value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace morvane {
namespace {

// Checks ExactWholeValue against a table of expression texts, each paired with the whole number it
// must give or with nullopt. The rows cover precedence, brackets, blanks and both edges of the
// signed 64-bit range, and they ask for an exact result even where an intermediate value leaves
// that range.
TEST(ExactWholeValue, FollowsTheUsualPrecedence) {
  struct Case {
    const char* text;
    // nullopt stands for a broken text, a zero divisor, or an end value that is not whole or does
    // not fit 64 bits.
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {" 4  +  3   *  2  * 1 ", 10},
      {"(6 + 5 - 4) / 3 * (2 + 1)", 7},
      {"(6 / 5) * (4 + 6) - (2 * 1)", 10},
      {"8 / 4 / 2", 1},  // left to right
      {"2 - 3 - 4", -5},
      {"(2 - 3) * 4", -4},
      {"10 / 4", std::nullopt},                 // not whole
      {" 4  / (3   -  2  - 1)", std::nullopt},  // zero divisor
      {"2147483647 + 1", 2147483648},
      {"9223372036854775807 + 0", INT64_MAX},
      {"0 - 9223372036854775807 - 1", INT64_MIN},
      {"9223372036854775807 + 1", std::nullopt},  // outside 64 bits
      {"0 - 9223372036854775807 - 2", std::nullopt},
      {"3628800 * 3628800 / 3628800 / 3628800", 1},
      // Past 64 bits on the way, yet whole in the end.
      {"3628800 * 3628800 * 3628800 * 6 / 3628800 / 3628800 / 3628800", 6},
      {"(1 - 3628800 * 3628800 * 3628800) / 7 + 3628800 * 3628800 * 3628800 / 7", std::nullopt},
      {"99999999999999999999 - 99999999999999999998", 1},
      {"(1 + 2", std::nullopt},
      {"1 + x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExactWholeValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace morvane
