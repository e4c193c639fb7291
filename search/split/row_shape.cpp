// SPDX-License-Identifier: MIT
#include "search/split/row_shape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace morvane {

RowShape::RowShape(const RunSettings& run, int middleWidth)
    : layout_(run.signSlotCount + 1, run.options.factorials ? run.factorialSlotCount : 0) {
  const int count = numbers();
  if (count < 2 || count > kMaxRowNumbers) throw std::out_of_range("row length");
  // Every part's numerator and denominator, unreduced, is at most the
  // product of the magnitudes its numbers may take times 2 for each + or -
  // (a sum doubles the larger factor): below 2^101 on the row 10..1, far from
  // what 128 bits hold.
  double bits = count - 1;
  for (int k = 0; k < count; ++k) {
    const int n = count - k;
    numbers_[k] = n;
    Int128 factorial = 1;
    for (int i = 2; i <= n; ++i) factorial *= i;
    factorials_[k] = factorial;
    bits += std::log2(static_cast<double>(k < maskBits() ? factorial : n));
  }
  if (bits > 125) throw std::out_of_range("row too long for 128-bit parts");

  middleWidth_ = std::clamp(middleWidth, 0, gaps());
  // The middle takes, of two gaps equally near, the right one: a cut there
  // leaves the shorter part on the right, where the parts that every range
  // shares are kept. Cuts are tried nearest first, of two the left one.
  std::array<int, kMaxRowNumbers> order{};
  for (int g = 0; g < gaps(); ++g) order[g] = g;
  const auto distance = [this](int g) { return std::abs(2 * g - (gaps() - 1)); };
  std::sort(order.begin(), order.begin() + gaps(), [&](int a, int b) {
    return distance(a) != distance(b) ? distance(a) < distance(b) : a > b;
  });
  std::sort(order.begin(), order.begin() + middleWidth_, [&](int a, int b) {
    return distance(a) != distance(b) ? distance(a) < distance(b) : a < b;
  });
  rank_.fill(middleWidth_);
  lowestMiddle_ = gaps();
  for (int r = 0; r < middleWidth_; ++r) {
    middle_[r] = order[r];
    rank_[order[r]] = r;
    lowestMiddle_ = std::min(lowestMiddle_, order[r]);
    highestMiddle_ = std::max(highestMiddle_, order[r]);
  }

  sections_ = {run.plainPass || run.factorialOnlyPass, run.options.onePair, run.options.twoPairs,
               run.options.threePairs};
  window_ = run.plainPass ? run.UpperRange() : run.LowerRange();
}

std::uint32_t RowShape::GapsBefore(int gap) const {
  std::uint32_t before = 0;
  for (int r = 0; r < rank_[gap] && r < middleWidth_; ++r) before |= 1u << middle_[r];
  return before;
}

Shape RowShape::ShapeOf(std::uint32_t plusMinus, const Placement& placement) const {
  std::uint32_t grouped = 0;  // gaps inside a group
  for (int g = 0; g < placement.count; ++g) {
    for (int gap = placement.groups[g].first; gap < placement.groups[g].last; ++gap) {
      grouped |= 1u << gap;
    }
  }
  // A + or - outside every group splits the value into a sum of two parts.
  const std::uint32_t cuts = plusMinus & ~grouped;
  for (int r = 0; r < middleWidth_; ++r) {
    if ((cuts >> middle_[r] & 1) != 0) return {Family::Additive, middle_[r]};
  }
  // Else one term spans the middle: a * or / outside the groups cuts it.
  for (int r = 0; r < middleWidth_; ++r) {
    if ((grouped >> middle_[r] & 1) == 0) return {Family::MiddleProduct, middle_[r]};
  }
  // Else one group holds every middle gap: a + or - there cuts it, or else
  // the * or / nearest the middle.
  for (int r = 0; r < middleWidth_; ++r) {
    if ((plusMinus >> middle_[r] & 1) != 0) return {Family::MiddleGroup, middle_[r]};
  }
  if (middleWidth_ > 0) return {Family::GroupProduct, middle_[0]};
  return {};
}

}  // namespace morvane
