// SPDX-License-Identifier: MIT
#include "text_conversions.hpp"

#include <charconv>
#include <limits>

namespace morvane {

// Converts whole numbers to decimal text and back, refusing with one shared error any text that is
// not entirely a 32-bit number.
std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int32_t StrToInt(std::string_view text) {
  const auto fail = [text]() -> EConvertError {
    return EConvertError("not a whole number from -2147483648 to 2147483647: \"" +
                         std::string(text) + "\"");
  };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // An empty text, spaces alone or a lone sign stop here, since no digit follows.
  if (i == text.size()) throw fail();

  // Accumulate the magnitude in 64 bits; stop as soon as it leaves the 32-bit range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw fail();
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so the next multiplication by ten cannot overflow 64 bits, however
    // long the text.
    if (magnitude > kLimit) throw fail();
  }
  // The loop lets 2147483648 through for the sake of "-2147483648"; without the minus it is one
  // too large.
  if (!negative && magnitude == kLimit) throw fail();
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace morvane
