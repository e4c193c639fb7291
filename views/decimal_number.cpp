// SPDX-License-Identifier: MIT
#include "views/decimal_number.hpp"

#include <charconv>
#include <system_error>

namespace morvane {

std::optional<std::int64_t> ReadDecimal(std::string_view text) {
  // from_chars takes a minus but no plus; a plus may only stand before a digit.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

char* WriteDecimal(std::int64_t value, char* out) {
  return std::to_chars(out, out + kMostDecimal, value).ptr;
}

void AppendDecimal(std::int64_t value, std::string& out) {
  char digits[kMostDecimal];
  out.append(digits, WriteDecimal(value, digits));
}

}  // namespace morvane
