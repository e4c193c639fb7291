// SPDX-License-Identifier: MIT
#pragma once

#include "search/parallel/side_by_side.hpp"
#include "search/split/segment_walk.hpp"

#include <algorithm>
#include <cstdint>

namespace morvane {

// A segment's walk cut into shares by the signs of its first inner gaps, so
// that one long walk keeps every thread busy. Enough shares for 15 threads
// to stay busy while their walks differ in length.
inline constexpr int kMostShareGaps = 3;

// The inner gaps a segment's shares are cut by: the first few after its
// first number.
inline int ShareGaps(const SegmentSpec& spec) {
  return std::clamp(spec.last - spec.first, 0, kMostShareGaps);
}

inline int SharesOf(const SegmentSpec& spec) { return 1 << (2 * ShareGaps(spec)); }

// Calls sink(share, part) for every part that WalkSegment finds, each share
// of them walked on a thread of its own; share < SharesOf(spec). A sink
// keeps each share's parts apart, so that the shares need no lock.
// Only the shares for which wanted(share) holds are walked.
template <class Sink, class Wanted>
void WalkInShares(const RowShape& row, const SegmentSpec& spec, Sink&& sink, Wanted&& wanted) {
  const int gaps = ShareGaps(spec);
  EachSideBySide(0, SharesOf(spec), [&](int share) {
    if (!wanted(share)) return;
    SegmentSpec part = spec;
    for (int k = 0; k < gaps; ++k) {
      const int gap = spec.first + k;
      part.signs[gap] &= static_cast<std::uint8_t>(1u << (share >> (2 * k) & 3));
      if (part.signs[gap] == 0) return;  // a sign the segment never holds
    }
    WalkSegment(row, part, [&sink, share](const Part& p) { sink(share, p); });
  });
}

template <class Sink>
void WalkInShares(const RowShape& row, const SegmentSpec& spec, Sink&& sink) {
  WalkInShares(row, spec, sink, [](int) { return true; });
}

}  // namespace morvane
