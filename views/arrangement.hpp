// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace morvane {

// The kind of a hit line, as its tag says: how many pairs of brackets, and
// whether the factorial box was ticked (then every hit carries the "!" tag,
// marked or not).
struct LineKind {
  int pairs = 0;  // 0 to 3
  bool factorialBox = false;

  // 0 to 7: signs only, factorials only, one pair, one pair with factorials, ...
  constexpr int Index() const { return 2 * pairs + (factorialBox ? 1 : 0); }
  friend bool operator==(const LineKind&, const LineKind&) = default;
};
inline constexpr int kLineKindCount = 8;

inline constexpr int kMostNumbers = 10;

// Small: hits are many, and each is made into one of these.
struct ArrangedNumber {
  std::uint8_t value = 0;
  bool marked = false;  // followed by "!"
  bool opens = false;   // "(" stands before it
  bool closes = false;  // ")" stands after it

  friend bool operator==(const ArrangedNumber&, const ArrangedNumber&) = default;
};

// A hit as its line writes it, without the line's layout: numbers left to
// right, the sign in each gap, the brackets and marks, the exact value.
struct Arrangement {
  LineKind kind;
  int count = 0;  // numbers
  std::array<ArrangedNumber, kMostNumbers> numbers{};
  std::array<char, kMostNumbers - 1> signs{};  // signs[i] between numbers i and i + 1
  std::int64_t value = 0;

  int Marks() const;
  friend bool operator==(const Arrangement&, const Arrangement&) = default;
};

}  // namespace morvane
