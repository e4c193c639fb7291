// SPDX-License-Identifier: MIT
#pragma once

#include "search/text_buffer.hpp"

#include <array>
#include <cstdint>

namespace morvane {

// Largest n whose factorial FactorialText writes (20! has 19 digits).
inline constexpr int kLargestFactorialArgument = 20;

// Writes the decimal digits of n! into buffer (no sign, no NUL) and returns
// their count. The buffer needs 20 bytes. Throws std::out_of_range above 20.
int FactorialText(char* buffer, std::uint8_t n);

// The factorial slots 'f' of a text, from the left, with the number before each.
struct FactorialSlots {
  int count = 0;
  std::array<std::uint8_t, kTextBufferSize> positions{};
  std::array<std::uint8_t, kTextBufferSize> numberStarts{};  // the slot's own position: no number
  std::array<int, kTextBufferSize> numbers{};
};

// Finds the 'f' in positions 0 to length - 1 (length at most kTextBufferSize).
FactorialSlots FindFactorialSlots(const char* text, int length);

// Writes text into expanded with every number whose slot holds "!" replaced
// by the digits of its factorial; the rest of the text moves with it. The
// text's only marks stand in the given slots, as ApplyFactorialMask leaves
// them. length counts the NUL; returns the new one. Throws std::length_error
// if the result would not fit the buffer.
std::uint8_t ExpandMarkedSlots(const char* text, std::uint8_t length, const FactorialSlots& slots,
                               TextBuffer& expanded);

// The j-th slot from the left becomes "!" when bit (slotCount - 1 - j) of
// mask is set, else a blank.
void ApplyFactorialMask(char* text, const FactorialSlots& slots, std::uint32_t mask,
                        std::uint8_t slotCount);

}  // namespace morvane
