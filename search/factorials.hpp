// SPDX-License-Identifier: MIT
#pragma once

#include "search/text_buffer.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace morvane {

// Largest n whose factorial fits 64 bits and the functions here take (20! has 19 digits).
inline constexpr int kLargestFactorialArgument = 20;

// n!, for n from 0 to kLargestFactorialArgument. Throws std::out_of_range
// for any other n.
constexpr std::uint64_t Factorial(int n) {
  if (n < 0 || n > kLargestFactorialArgument) throw std::out_of_range("no such factorial");
  std::uint64_t product = 1;
  for (int k = 2; k <= n; ++k) product *= static_cast<std::uint64_t>(k);
  return product;
}

// Writes the decimal digits of n! into buffer (no sign, no NUL) and returns
// their count. The buffer needs 20 bytes. Throws std::out_of_range above 20.
int FactorialText(char* buffer, std::uint8_t n);

// The decimal digits of n!, written once for every n. Throws
// std::out_of_range outside 0 to 20.
std::string_view FactorialDigits(int n);

// The factorial slots 'f' of a text, from the left, with the number before each.
struct FactorialSlots {
  int count = 0;
  std::array<std::uint8_t, kTextBufferSize> positions{};
  std::array<std::uint8_t, kTextBufferSize> numberStarts{};  // the slot's own position: no number
  std::array<int, kTextBufferSize> numbers{};
};

// Finds the 'f' in positions 0 to length - 1 (length at most kTextBufferSize).
// A number is read up to just past kLargestFactorialArgument.
FactorialSlots FindFactorialSlots(const char* text, int length);

}  // namespace morvane
