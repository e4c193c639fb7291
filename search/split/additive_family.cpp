// SPDX-License-Identifier: MIT
#include "search/split/additive_family.hpp"

namespace morvane {
namespace {

std::uint32_t GapsBelow(int gap) { return (1u << gap) - 1; }

}  // namespace

AdditiveFamily::AdditiveFamily(const RowShape& row, int fixedSigns)
    : row_(row), fixedSigns_(fixedSigns) {
  const HitKeyLayout& layout = row.layout();
  cuts_.resize(static_cast<std::size_t>(row.middleWidth()));
  for (int rank = 0; rank < row.middleWidth(); ++rank) {
    Cut& cut = cuts_[rank];
    const int c = row.MiddleGap(rank);
    cut.gap = c;
    const std::uint32_t before = row.GapsBefore(c);
    for (int g = c; g < fixedSigns; ++g) cut.rangeSigns |= layout.Sign(g, 3);

    cut.prefix.first = 0;
    cut.prefix.last = c;
    cut.prefix.signs.fill(kAnySign);
    cut.prefix.noCut = before & GapsBelow(c);

    SegmentSpec suffix;
    suffix.first = c + 1;
    suffix.last = row.numbers() - 1;
    suffix.signs.fill(kAnySign);
    suffix.signs[c] = kPlusOrMinus;
    suffix.noCut = before & ~GapsBelow(c + 1);
    WalkSegment(row, suffix, [&cut](const Part& part) {
      cut.suffixes.Add((part.order & cut.rangeSigns) | static_cast<std::uint64_t>(part.pairs),
                       Split(part.Value()), part.order);
    });
    cut.suffixes.Seal();
  }
}

void AdditiveFamily::Collect(std::uint32_t range, std::vector<HitKey>& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const std::uint64_t rangeOrder = layout.SignCode(range << (2 * (row_.gaps() - fixedSigns_)));
  const RangeSigns signs(fixedSigns_, range);
  const ValueRange& window = row_.window();
  for (const Cut& cut : cuts_) {
    if (signs.Fixes(cut.gap) && signs.Digit(cut.gap) >= 2) continue;  // no + or - there
    SegmentSpec prefix = cut.prefix;
    signs.Fix(prefix);
    const std::uint64_t suffixSigns = rangeOrder & cut.rangeSigns;
    WalkSegment(row_, prefix, [&](const Part& part) {
      const SplitValue left = Split(part.Value());
      const UInt128 rem = left.rem == 0 ? 0 : left.den - left.rem;
      const Int128 carry = left.rem == 0 ? 0 : 1;
      const Int128 low = Int128{window.low} - left.floor - carry;
      const Int128 high = Int128{window.high} - left.floor - carry;
      for (int pairs = 0; part.pairs + pairs <= 3; ++pairs) {
        if (!row_.Section(part.pairs + pairs)) continue;
        const std::uint64_t order = part.order | layout.Section(part.pairs + pairs);
        cut.suffixes.Find(suffixSigns | static_cast<std::uint64_t>(pairs), left.den, rem, low, high,
                          [&](Int128 floor, std::uint64_t suffixOrder) {
                            const auto value =
                                static_cast<std::int64_t>(left.floor + floor + carry);
                            hits.push_back({order | suffixOrder, value});
                          });
      }
    });
  }
}

}  // namespace morvane
