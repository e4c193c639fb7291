// SPDX-License-Identifier: MIT
#include "search/split/in_place_counts.hpp"

namespace morvane {
namespace {

// 2 MiB of counts a range at most. A range's hits are fewer than its
// candidates, below 2^32 on the row 10..1.
constexpr std::uint64_t kMostValues = std::uint64_t{1} << 17;

}  // namespace

// The span is taken in unsigned arithmetic because high - low can overflow a signed 64-bit
// integer; the empty window is refused first, before the subtraction could wrap. The strict
// comparison leaves room for at most 2^17 values: 0 to 131071 fits, 0 to 131072 does not.
bool InPlaceCounts::Fits(const ValueRange& window) {
  return !window.empty() &&
         static_cast<std::uint64_t>(window.high) - static_cast<std::uint64_t>(window.low) <
             kMostValues;
}

InPlaceCounts::InPlaceCounts(const RunSettings& run, const HitKeyLayout& layout,
                             const ValueRange& window)
    : layout_(&layout),
      factorialBox_(run.options.factorials),
      essentialOnly_(run.essentialBracketsOnly),
      low_(window.low) {
  // Four cells per value, one for each number of pairs: with low 10, value 12 with 1 pair counts
  // in cell 2 * 4 + 1 = 9.
  table_.resize(
      (static_cast<std::uint64_t>(window.high) - static_cast<std::uint64_t>(window.low) + 1) *
      kPairCounts);
}

void InPlaceCounts::Into(PassCounts& counts) const {
  for (std::size_t cell = 0; cell < table_.size(); ++cell) {
    if (table_[cell] == 0) continue;
    // Undoes the index Add computed: cell 9 over low 10 gives value 12 and, by the remainder, 1
    // pair.
    const auto value =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(low_) + cell / kPairCounts);
    counts.Add(CountedKindOf(static_cast<int>(cell % kPairCounts), factorialBox_), value,
               table_[cell]);
  }
  // Hits left out never reached the table, so they are handed over apart, by kind.
  for (int kind = 0; kind < kCountedKinds; ++kind)
    counts.LeaveOut(kind, leftOut_[static_cast<std::size_t>(kind)]);
}

}  // namespace morvane
