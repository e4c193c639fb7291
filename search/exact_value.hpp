// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace morvane {

// The value of a candidate text in exact rational arithmetic, when it is a
// whole number in the signed 64-bit range. Nothing for any other value, for a
// zero divisor, or for a text that is not made of whole numbers, + - * /,
// brackets and blanks.
std::optional<std::int64_t> ExactWholeValue(const char* text);

// Numbers of a row, at most 10..1.
inline constexpr int kMaxRowNumbers = 10;

// A candidate as the engine holds it, without its text.
struct CandidateStructure {
  int count = 0;                                       // numbers in the row
  std::array<std::int64_t, kMaxRowNumbers> numbers{};  // factorials applied
  std::array<char, kMaxRowNumbers> signs{};            // signs[k] stands after numbers[k]
  std::array<bool, kMaxRowNumbers> opensBefore{};
  std::array<bool, kMaxRowNumbers> closesAfter{};
};

// The same for a candidate given by its structure.
std::optional<std::int64_t> ExactWholeValue(const CandidateStructure& candidate);

}  // namespace morvane
