// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_counts.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace morvane {

// A range's hits counted by value and kind as the families find them, for a
// run that wants counts and a window of few enough values: the range then
// holds a table instead of a key for each hit, however many it finds.
class InPlaceCounts {
 public:
  // Whether the window's table is small enough for every range under way.
  static bool Fits(const ValueRange& window);

  // window: the run's, one that Fits.
  InPlaceCounts(const RunSettings& run, const HitKeyLayout& layout, const ValueRange& window);

  // `count` hits of the key's value and kind, each with the key's placement.
  void Add(const HitKey& hit, std::uint32_t count = 1) {
    const int pairs = layout_->PairsOf(hit.order);
    const int kind = CountedKindOf(pairs, factorialBox_);
    if (essentialOnly_ && pairs > 0 && layout_->HasSuperfluousPair(hit.order)) {
      leftOut_[static_cast<std::size_t>(kind)] += count;
      return;
    }
    const std::uint64_t offset =
        static_cast<std::uint64_t>(hit.value) - static_cast<std::uint64_t>(low_);
    table_[offset * kPairCounts + static_cast<std::uint64_t>(pairs)] += count;
  }
  // Whether hits of one value and kind count alike, whatever their
  // placements: not when a placement decides whether a hit is left out.
  bool CountsAlike() const { return !essentialOnly_; }

  // The counts, as a pass's, in ascending value.
  void Into(PassCounts& counts) const;

 private:
  const HitKeyLayout* layout_;
  bool factorialBox_;
  bool essentialOnly_;
  std::int64_t low_;
  // A run's kinds of line differ by their pairs alone: the factorial box is
  // the run's.
  static constexpr std::uint64_t kPairCounts = 4;
  std::vector<std::uint32_t> table_;  // by value from the window's low end, then pairs
  std::array<std::int64_t, kCountedKinds> leftOut_{};
};

}  // namespace morvane
