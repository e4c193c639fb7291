// SPDX-License-Identifier: MIT
#include "search/split/range_decided.hpp"

namespace morvane {

// Appends each hit to its pass as a DecidedHit, in sorted order, decoding sign code and placement
// once for each run of hits that differ only in their mask.
void DecideRangeHits(const RunSettings& run, const HitKeyLayout& layout,
                     std::uint32_t firstSignCode, std::span<const HitKey> sorted,
                     std::span<PassOutcome> passes) {
  // With 3 mask bits this is 0b111; with none it is 0.
  const std::uint64_t maskBits = (std::uint64_t{1} << layout.maskBits()) - 1;
  for (std::size_t from = 0; from < sorted.size();) {
    const std::uint64_t placed = sorted[from].order & ~maskBits;  // the bits above the mask
    const std::uint32_t code = layout.SignCodeOf(placed);
    const Placement placement = layout.PlacementOf(placed);
    std::vector<DecidedHit>& decided = passes[code - firstSignCode].decided;
    // The first test holds, as placed came from this very hit, so each outer turn advances.
    for (; from < sorted.size() && (sorted[from].order & ~maskBits) == placed; ++from) {
      decided.push_back(DecidedHit::Of(code, placement.count == 0 ? nullptr : &placement,
                                       run.options.factorials, layout.MaskOf(sorted[from].order),
                                       sorted[from].value));
    }
  }
}

}  // namespace morvane
