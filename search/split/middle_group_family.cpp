// SPDX-License-Identifier: MIT
#include "search/split/middle_group_family.hpp"

#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace morvane {

// Finds hits by joining the two halves of a bracketed group, cut at a + or -, with classes of the
// ends around it. The constructor builds the right halves once, by cut and last number, and they
// are only read afterwards. Collect walks a range's own left halves and joins them either through
// Join, which looks a half up for each whole number, or, for a wide window, through JoinWide,
// which takes a stretch of right halves and works the whole number out from each pair. Both check
// a pair exactly before it becomes a hit.
MiddleGroupFamily::MiddleGroupFamily(const RowShape& row, int fixedSigns, bool wideWindow)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  if (row.middleWidth() == 0) return;
  const int numbers = row.numbers();
  lowest_ = row.LowestMiddleGap();
  highest_ = row.HighestMiddleGap();

  halves_.assign(static_cast<std::size_t>(row.middleWidth()),
                 std::vector<ValueStore>(static_cast<std::size_t>(numbers)));
  const int ends = numbers - highest_ - 1;
  // Each job owns one store, so the jobs need no lock. With 10 numbers and highest_ 5, ends is 4
  // and job 6 builds r = 1, l = 8.
  EachSideBySide(0, row.middleWidth() * ends, [&](int job) {
    const int r = job / ends;
    const int l = highest_ + 1 + job % ends;
    const int c = row.MiddleGap(r);
    {
      SegmentSpec half;
      half.first = c + 1;
      half.last = l;
      half.signs.fill(kAnySign);
      // The sign at the cut belongs to the right half, so its value is already signed and joining
      // is plain addition.
      half.signs[c] = kPlusOrMinus;
      // Middle gaps that come before c in the middle's order may not be cuts here; otherwise a
      // group with a + or - at two middle gaps would be found once for each.
      half.noCut = row.GapsBefore(c) & GapsFrom(c + 1, l - 1);
      half.mostPairs = 0;
      ValueStore& store = halves_[r][l];
      WalkSegment(row, half,
                  [&store](const Part& part) { store.Add(0, part.Value(), part.order); });
      store.Seal();
      if (wideWindow_) store.SortByValue();
    }
  });
}

void MiddleGroupFamily::Collect(std::uint32_t range, const GroupEndsOfRange& ends,
                                HitCollector& hits) const {
  const ValueRange& window = row_.window();
  if (window.empty() || row_.middleWidth() == 0) return;
  const HitKeyLayout& layout = row_.layout();
  const int numbers = row_.numbers();
  const RangeSigns signs(fixedSigns_, range);

  for (int r = 0; r < row_.middleWidth(); ++r) {
    const int c = row_.MiddleGap(r);
    // Starting at or before the lowest middle gap and ending after the highest keeps every middle
    // gap inside the group.
    for (int f = 0; f <= lowest_ && f <= c; ++f) {
      SegmentSpec half;
      half.first = f;
      half.last = c;
      half.signs.fill(kAnySign);
      half.startsSum = true;
      half.noCut = row_.GapsBefore(c) & GapsFrom(f, c - 1);
      half.mostPairs = 0;
      // Must follow the fill, which would overwrite the range's fixed signs.
      signs.Fix(half);
      std::vector<ValueStore::Entry> lefts;
      WalkSegment(row_, half, [&](const Part& part) {
        // Number f opens the group, so its "unbracketed" bit is cleared.
        lefts.push_back({part.Value(), part.order & ~layout.Unbracketed(f)});
      });
      ValueStore leftStore;  // filled when the left halves are the side looked up
      for (int l = highest_ + 1; l < numbers; ++l) {
        const ValueStore& halves = halves_[r][l];
        const GroupClasses& classes = ends[f][l];
        const std::uint64_t rightEnd = ~layout.Unbracketed(l);
        if (wideWindow_) {
          for (const ValueStore::Entry& left : lefts)
            JoinWide(classes, left, halves, rightEnd, hits);
          continue;
        }
        // The range's own left halves or every range's right halves: the
        // shorter list is walked, the other looked up.
        if (lefts.size() <= halves.size()) {
          for (const ValueStore::Entry& left : lefts) {
            Join(classes, left, halves, rightEnd, hits);
          }
        } else {
          // Filled at most once for this cut and start, then reused for later values of l.
          if (leftStore.size() == 0) {
            for (const ValueStore::Entry& left : lefts) leftStore.Add(0, left.value, left.order);
            leftStore.Seal();
          }
          halves.ForAll(0, [&](const ValueStore::Entry& right) {
            // The right half's end bit is cleared here and the stored left halves had theirs
            // cleared when walked, so the mask keeps everything.
            Join(classes, {right.value, right.order & rightEnd}, leftStore, ~std::uint64_t{0},
                 hits);
          });
        }
      }
    }
  }
}

// For each class and whole number n, the halves in `other` that complete
// `half` to the group the class needs; otherMask clears the bracket bit of
// the other half's end.
void MiddleGroupFamily::Join(const GroupClasses& classes, const ValueStore::Entry& half,
                             const ValueStore& other, std::uint64_t otherMask,
                             HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  const double approx = ToDouble(half.value);
  for (const GroupClass& cls : classes.classes) {
    // The halves hold no pairs of their own, so the group adds exactly one to those of the ends.
    if (!row_.Section(cls.pairs + 1)) continue;
    const std::uint64_t order = half.order | layout.Section(cls.pairs + 1);
    // The loop leaves at its foot, so n is never stepped past window.high, even at the largest
    // 64-bit value.
    for (std::int64_t n = window.low;; ++n) {
      const auto found = [&](const ValueStore::Entry& entry) {
        // Lookups go by doubles and may bring near misses; only the exact sum decides.
        if (!cls.Reaches(Plus(half.value, entry.value), n)) return;
        const std::uint64_t both = order | (entry.order & otherMask);
        hits.AddAlike(both, classes.OrdersOf(cls), n);
      };
      const GroupTarget& target = cls.targets[static_cast<std::size_t>(n - window.low)];
      if (target.kind == GroupTarget::kEvery) {
        other.ForAll(0, found);
      } else if (target.kind == GroupTarget::kValue) {
        // With target 1000 and half 998 the rest is 2, below 1998 / 256, about 7.8, so the exact
        // path is taken; a rest of 100 would be looked up directly.
        const double rest = target.approx - approx;
        // Near cancellation the double loses the other half: work it out exactly.
        if (std::fabs(rest) >= 0x1p-8 * (std::fabs(target.approx) + std::fabs(approx))) {
          other.FindNear(0, rest, found);
        } else {
          const std::optional<Fraction> group = cls.ExactTarget(n);
          const std::optional<Fraction> exact =
              group ? Difference(*group, Reduced(half.value)) : std::nullopt;
          if (exact) {
            other.FindNear(0, ToDouble(*exact), found);
          } else {
            // Without an exact rest every half is tried: slower, but no hit is lost, since found
            // checks each one.
            other.ForAll(0, found);
          }
        }
      }
      if (n == window.high) break;
    }
  }
}

void MiddleGroupFamily::JoinWide(const GroupClasses& classes, const ValueStore::Entry& left,
                                 const ValueStore& halves, std::uint64_t rightEnd,
                                 HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  const double ld = ToDouble(left.value);
  for (const GroupClass& cls : classes.classes) {
    if (!row_.Section(cls.pairs + 1)) continue;
    const GroupClass::Span& span = cls.span;
    if (span.kind == GroupTarget::kNone) continue;
    const std::uint64_t order = left.order | layout.Section(cls.pairs + 1);
    const auto found = [&](const ValueStore::Entry& right) {
      const double rd = ToDouble(right.value);
      // A cheap test in doubles spares most exact work. It is given the sum of magnitudes because
      // rounding error follows the operands, not a sum that may nearly cancel.
      if (!cls.MayBeWholeAt(ld + rd, std::fabs(ld) + std::fabs(rd))) return;
      // A pair yields at most one whole number, so the window is not looped over.
      const std::optional<std::int64_t> n = cls.WholeTotal(Plus(left.value, right.value), window);
      if (!n) return;
      const std::uint64_t both = order | (right.order & rightEnd);
      hits.AddAlike(both, classes.OrdersOf(cls), *n);
    };
    if (span.kind == GroupTarget::kEvery) {
      halves.ForAll(0, found);
    } else {
      // Moves the group's bounds to the right half's: a group between 10 and 20 with a left half
      // of 4 needs right halves from about 6 to 16.
      const Between between = LessBy(span.between, ld);
      halves.FindBetween(0, between.low, between.high, found);
    }
  }
}

}  // namespace morvane
