// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"
#include "views/expression_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane {

// The expression of the hits of one sign code and placement, written once
// from their arrangement, and each hit's made from it by adding its marks
// alone: the hits of a placement differ in their marks only.
class PlacedExpression {
 public:
  // Room that Write needs at `out`.
  static constexpr std::size_t kRoom = kMostExpression + 64;

  // unmarked: the placement's arrangement, with no mark; markable: the
  // numbers that may carry one, from the left.
  void Place(const Arrangement& unmarked, int markable);
  // The expression of the hit with these marks (bit markable - 1 - n marks
  // number n) at `out`; returns its end.
  char* Write(std::uint32_t mask, char* out) const;

 private:
  // The text is copied this many bytes at a time, whatever its length.
  static constexpr std::size_t kCopy = kRoom - kMostExpression;

  std::array<char, kMostExpression + kCopy> text_{};
  std::size_t length_ = 0;
  std::array<std::uint8_t, kMostNumbers> markAt_{};
  int markable_ = 0;
};

}  // namespace morvane
