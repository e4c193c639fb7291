// SPDX-License-Identifier: MIT
#include "search/split/range_counts.hpp"

#include "search/pass_counts.hpp"

namespace morvane {

// Tallies the sorted hits run by run, a run being neighbours whose orders agree above the mask
// bits, so that sign code, pairs and kind are decoded once for each run.
void CountRangeHits(const RunSettings& run, const HitKeyLayout& layout, std::uint32_t firstSignCode,
                    std::span<const HitKey> sorted, std::span<PassOutcome> passes) {
  const std::uint64_t maskBits = (std::uint64_t{1} << layout.maskBits()) - 1;
  for (std::size_t from = 0; from < sorted.size();) {
    const std::uint64_t placed = sorted[from].order & ~maskBits;  // the bits above the mask
    std::size_t to = from;
    while (to < sorted.size() && (sorted[to].order & ~maskBits) == placed) ++to;
    const std::uint32_t code = layout.SignCodeOf(placed);
    const int pairs = layout.PairsOf(placed);
    const int kind = CountedKindOf(pairs, run.options.factorials);
    PassCounts& counts = passes[code - firstSignCode].counts;
    // Tested on placed alone, so one answer holds for the whole run.
    if (run.essentialBracketsOnly && pairs > 0 && layout.HasSuperfluousPair(placed)) {
      // With from 4 and to 7, three hits are left out at once.
      counts.LeaveOut(kind, static_cast<std::int64_t>(to - from));
      from = to;
      continue;
    }
    for (; from < to; ++from) counts.Add(kind, sorted[from].value);
  }
}

}  // namespace morvane
