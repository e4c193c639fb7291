// SPDX-License-Identifier: MIT
#pragma once

#include "search/exact_value.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "search/split/exact_fraction.hpp"
#include "search/split/hit_key.hpp"

#include <array>
#include <cstdint>

namespace morvane {

// The families into which the split engine sorts arrangements by their
// shape around the middle of the row; Rest goes to the compiled pass.
enum class Family : std::uint8_t { Additive, MiddleProduct, MiddleGroup, GroupProduct, Rest };
inline constexpr int kFamilyCount = 5;

struct Shape {
  Family family = Family::Rest;
  int cut = -1;  // the gap where the family cuts the arrangement
};

// A run's row as the split engine sees it: its numbers, the gaps near the
// middle where the families cut arrangements, the sections and the window.
class RowShape {
 public:
  // middleWidth: how many gaps, nearest the middle first, may be cuts.
  RowShape(const RunSettings& run, int middleWidth);

  const HitKeyLayout& layout() const { return layout_; }
  int numbers() const { return layout_.numbers(); }
  int gaps() const { return layout_.gaps(); }
  int maskBits() const { return layout_.maskBits(); }
  // Number k from the left, and its factorial (k < maskBits()).
  Int128 Number(int k) const { return numbers_[k]; }
  Int128 Factorial(int k) const { return factorials_[k]; }

  // The middle gaps, nearest the middle first and of two equally near the
  // left one first, and each gap's place in that order (middleWidth() for a
  // gap outside the middle).
  int middleWidth() const { return middleWidth_; }
  int MiddleGap(int rank) const { return middle_[rank]; }
  int Rank(int gap) const { return rank_[gap]; }
  // The middle gaps tried before `gap`, as bits.
  std::uint32_t GapsBefore(int gap) const;
  // The lowest and highest middle gaps: a term or group that holds every
  // middle gap starts at or before the first and ends after the second.
  int LowestMiddleGap() const { return lowestMiddle_; }
  int HighestMiddleGap() const { return highestMiddle_; }

  // Whether a candidate with that many pairs belongs to the run.
  bool Section(int pairs) const { return sections_[pairs]; }
  // The whole values a hit may take.
  const ValueRange& window() const { return window_; }

  // The family of the arrangements with + or - in the gaps plusMinus (bit g
  // for gap g) and that placement, whatever their factorial marks.
  Shape ShapeOf(std::uint32_t plusMinus, const Placement& placement) const;

 private:
  HitKeyLayout layout_;
  std::array<Int128, kMaxRowNumbers> numbers_{};
  std::array<Int128, kMaxRowNumbers> factorials_{};
  int middleWidth_ = 0;
  std::array<int, kMaxRowNumbers> middle_{};
  std::array<int, kMaxRowNumbers> rank_{};
  int lowestMiddle_ = 0;
  int highestMiddle_ = 0;
  std::array<bool, 4> sections_{};
  ValueRange window_;
};

}  // namespace morvane
