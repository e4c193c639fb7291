// SPDX-License-Identifier: MIT
#include "search/split/range_counts.hpp"

#include "search/essential_brackets.hpp"
#include "search/pass_counts.hpp"

#include <array>

namespace morvane {

void CountRangeHits(const RunSettings& run, const HitKeyLayout& layout, std::uint32_t firstSignCode,
                    std::span<const HitKey> sorted, std::span<PassOutcome> passes) {
  const std::uint64_t maskBits = (std::uint64_t{1} << layout.maskBits()) - 1;
  const auto gaps = static_cast<std::size_t>(layout.gaps());
  for (std::size_t from = 0; from < sorted.size();) {
    const std::uint64_t placed = sorted[from].order & ~maskBits;  // the bits above the mask
    std::size_t to = from;
    while (to < sorted.size() && (sorted[to].order & ~maskBits) == placed) ++to;
    const std::uint32_t code = layout.SignCodeOf(placed);
    const int pairs = layout.PairsOf(placed);
    const int kind = CountedKindOf(pairs, run.options.factorials);
    PassCounts& counts = passes[code - firstSignCode].counts;
    if (run.essentialBracketsOnly && pairs > 0) {
      std::array<char, 16> signs{};
      for (std::size_t g = 0; g < gaps; ++g) signs[g] = "+-*/"[code >> (2 * (gaps - 1 - g)) & 3];
      if (HasSuperfluousPair(layout.PlacementOf(placed), std::span(signs).first(gaps))) {
        counts.LeaveOut(kind, static_cast<std::int64_t>(to - from));
        from = to;
        continue;
      }
    }
    for (; from < to; ++from) counts.Add(kind, sorted[from].value);
  }
}

}  // namespace morvane
