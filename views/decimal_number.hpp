// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// A whole number written in decimal: one optional sign, then ASCII digits and
// nothing else (no blanks, no base prefix). Empty when the text is anything
// else or lies outside the 64-bit range.
std::optional<std::int64_t> ReadDecimal(std::string_view text);

// Appends the value in decimal, with a "-" when negative.
void AppendDecimal(std::int64_t value, std::string& out);

// The same written at `out`, which has room for kMostDecimal characters:
// returns its end.
inline constexpr std::size_t kMostDecimal = 20;  // -9223372036854775808
char* WriteDecimal(std::int64_t value, char* out);

// Copies a text of known length to `out`; returns its end.
template <std::size_t N>
char* WriteText(const char (&text)[N], char* out) {
  std::memcpy(out, text, N - 1);
  return out + (N - 1);
}

}  // namespace morvane
