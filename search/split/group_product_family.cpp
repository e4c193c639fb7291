// SPDX-License-Identifier: MIT
#include "search/split/group_product_family.hpp"

#include "search/parallel/side_by_side.hpp"
#include "search/split/wide_window.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace morvane {

// Finds the hits whose group has a middle term running across every middle gap. The group is split
// as GA + X Y + GB, with the term cut into X and Y at the gap cut_. The constructor builds what no
// range changes, namely the factors Y and the sums GB after the term. Collect walks the range's
// own GA and X, takes the group's surroundings from GroupEnds::OfRange, and looks up the Y that
// completes them; exact fractions then confirm each candidate. Those ends must be of the same
// range and built with the same wideWindow, as each mode reads different fields of a class.
GroupProductFamily::GroupProductFamily(const RowShape& row, int fixedSigns, bool wideWindow)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  if (row.middleWidth() == 0) return;
  const int numbers = row.numbers();
  const int highest = row.HighestMiddleGap();
  cut_ = row.MiddleGap(0);
  after_.assign(static_cast<std::size_t>(numbers),
                std::vector<std::vector<Flat>>(static_cast<std::size_t>(numbers)));
  factors_.resize(static_cast<std::size_t>(numbers));
  // Each j writes only after_[j] and factors_[j], both sized beforehand, so the tasks need no
  // lock.
  SideBySide(highest + 1, numbers, [&](int j) {
    for (int l = j; l < numbers; ++l) {
      std::vector<Flat>& after = after_[j][l];
      if (l == j) {
        after.push_back({{0, 1}, 0});
        continue;
      }
      SegmentSpec end;
      end.first = j + 1;
      end.last = l;
      end.signs.fill(kAnySign);
      // A + or - here is what ends the middle term at j; any other sign would make the next number
      // part of Y.
      end.signs[j] = kPlusOrMinus;
      end.mostPairs = 0;
      WalkSegment(row, end, [&after](const Part& part) {
        after.push_back({Reduced(part.Value()), part.order});
      });
    }
    SegmentSpec factor;
    factor.first = cut_ + 1;
    factor.last = j;
    factor.signs.fill(kAnySign);
    // The cut's sign belongs to Y, so a division is already inside the stored factor and the joins
    // only ever multiply X by Y.
    factor.signs[cut_] = kTimesOrOver;
    factor.continuesTerm = true;
    factor.noCut = GapsFrom(cut_ + 1, j - 1);
    factor.mostPairs = 0;
    ValueStore& store = factors_[j];
    WalkSegment(row, factor, [&store](const Part& part) { store.Add(0, part.factor, part.order); });
    store.Seal();
    if (wideWindow_) store.SortByValue();
  });
}

// The early return tests the same conditions under which OfRange gives an empty result, so ends is
// not indexed then.
void GroupProductFamily::Collect(std::uint32_t range, const GroupEndsOfRange& ends,
                                 HitCollector& hits) const {
  const ValueRange& window = row_.window();
  if (window.empty() || row_.middleWidth() == 0) return;
  const HitKeyLayout& layout = row_.layout();
  const int numbers = row_.numbers();
  const int lowest = row_.LowestMiddleGap();
  const int highest = row_.HighestMiddleGap();
  const RangeSigns signs(fixedSigns_, range);

  for (int f = 0; f <= lowest; ++f) {
    // The split keeps f <= i <= cut_ < j <= l. With cut_ = 2, f = 0, i = 1, j = 4 and l = 5, GA is
    // number 0, X numbers 1 and 2, Y numbers 3 and 4, and GB number 5.
    for (int i = f; i <= lowest; ++i) {
      // The group's start before its middle term, and that term's head X.
      std::vector<Flat> before;
      if (i == f) {
        before.push_back({{0, 1}, 0});
      } else {
        SegmentSpec start;
        start.first = f;
        start.last = i - 1;
        start.signs.fill(kAnySign);
        start.startsSum = true;
        start.mostPairs = 0;
        signs.Fix(start);
        WalkSegment(row_, start, [&before](const Part& part) {
          before.push_back({Reduced(part.Value()), part.order});
        });
      }
      SegmentSpec head;
      head.first = i;
      head.last = cut_;
      head.signs.fill(kAnySign);
      head.startsSum = i == f;
      if (i > f) head.signs[i - 1] = kPlusOrMinus;
      head.noCut = GapsFrom(i, cut_ - 1);
      head.mostPairs = 0;
      signs.Fix(head);
      // The range's own sign at this gap may leave neither + nor -, and then no middle term can
      // start at i.
      if (i > f && head.signs[i - 1] == 0) continue;
      std::vector<Flat> heads;
      WalkSegment(row_, head, [&heads](const Part& part) {
        heads.push_back({part.Value(), part.order});
      });

      for (int l = highest + 1; l < numbers; ++l) {
        const GroupClasses& outer = ends[f][l];
        // The inner parts were walked without the group's brackets, so their unbracketed bits at f
        // and l must be cleared from the key.
        const std::uint64_t groupEnds = ~(layout.Unbracketed(f) | layout.Unbracketed(l));
        for (int j = highest + 1; j <= l; ++j) {
          // Classes of equal GA + GB.
          struct Inner {
            Fraction value;
            std::uint64_t order;
          };
          std::vector<Inner> inner;
          for (const Flat& a : before) {
            for (const Flat& b : after_[j][l]) {
              inner.push_back({Reduced(Plus(a.value, b.value)), a.order | b.order});
            }
          }
          const ValueStore& factors = factors_[j];
          for (const GroupClass& cls : outer.classes) {
            // The group adds one pair to those of its surroundings.
            if (!row_.Section(cls.pairs + 1)) continue;
            const std::uint64_t section = layout.Section(cls.pairs + 1);
            if (wideWindow_) {
              const auto emit = [&](std::uint64_t order, std::int64_t n) {
                order = (order & groupEnds) | section;
                hits.AddAlike(order, outer.OrdersOf(cls), n);
              };
              for (const Inner& c : inner) JoinWide(cls, c.value, c.order, heads, factors, emit);
              continue;
            }
            for (std::int64_t n = window.low;; ++n) {
              const GroupTarget& target = cls.targets[static_cast<std::size_t>(n - window.low)];
              // The outer optional says whether the target was worked out yet, the inner one
              // whether it fits 128 bits; all inner sums of this class and n share it.
              std::optional<std::optional<Fraction>> exact;  // the group's, worked out once
              for (const Inner& c : inner) {
                if (target.kind == GroupTarget::kNone) break;
                const auto emit = [&](const Flat& x, const ValueStore::Entry& y) {
                  // The lookup goes by doubles and may offer near misses, so only this exact test
                  // makes a hit.
                  if (!cls.Reaches(Plus(c.value, Times(x.value, y.value)), n)) return;
                  const std::uint64_t order = ((c.order | x.order | y.order) & groupEnds) | section;
                  hits.AddAlike(order, outer.OrdersOf(cls), n);
                };
                // The product X Y the group needs, as a double; exactly near
                // cancellation.
                std::optional<double> product;
                if (target.kind == GroupTarget::kValue) {
                  const double c0 = ToDouble(c.value);
                  const double rest = target.approx - c0;
                  // Subtracting close doubles magnifies their error. For a target of 100, an inner
                  // sum of 90 leaves 10, above the limit of about 0.74, and the double is used;
                  // 99.5 leaves 0.5, below about 0.78, and the exact difference is taken.
                  if (std::fabs(rest) >= 0x1p-8 * (std::fabs(target.approx) + std::fabs(c0))) {
                    product = rest;
                  } else {
                    if (!exact) exact = cls.ExactTarget(n);
                    const std::optional<Fraction> d =
                        *exact ? Difference(**exact, c.value) : std::nullopt;
                    if (d) product = ToDouble(*d);
                  }
                }
                for (const Flat& x : heads) {
                  if (product) {
                    factors.FindNear(0, *product / ToDouble(x.value),
                                     [&](const ValueStore::Entry& y) { emit(x, y); });
                  } else {  // any group, or a target beyond 128 bits
                    factors.ForAll(0, [&](const ValueStore::Entry& y) { emit(x, y); });
                  }
                }
              }
              if (n == window.high) break;
            }
          }
        }
      }
    }
  }
}

// One interval lookup per X stands in for a lookup per whole number. With a span of 4 to 10, an
// inner sum of 1 and X = 3, the product lies in 3 to 9 and Y in 1 to 3, margins aside. Here n
// comes out of the exact total instead of being chosen first.
template <class Emit>
void GroupProductFamily::JoinWide(const GroupClass& cls, const Fraction& inner,
                                  std::uint64_t innerOrder, const std::vector<Flat>& heads,
                                  const ValueStore& factors, Emit&& emit) const {
  const ValueRange& window = row_.window();
  const GroupClass::Span& span = cls.span;
  if (span.kind == GroupTarget::kNone) return;
  const double cd = ToDouble(inner);
  const Between products = LessBy(span.between, cd);  // of X Y
  for (const Flat& x : heads) {
    const double xd = ToDouble(x.value);
    const auto found = [&](const ValueStore::Entry& y) {
      const double product = xd * ToDouble(y.value);
      // The scale takes both magnitudes, not their sum, so that cancellation between them loosens
      // the screen.
      if (!cls.MayBeWholeAt(cd + product, std::fabs(cd) + std::fabs(product))) return;
      const std::optional<std::int64_t> n =
          cls.WholeTotal(Plus(inner, Times(x.value, y.value)), window);
      if (n) emit(innerOrder | x.order | y.order, *n);
    };
    // An unbounded span or an X of 0 gives no interval to divide, so every factor is tried.
    if (span.kind == GroupTarget::kEvery || x.value.num == 0) {
      factors.ForAll(0, found);
    } else {
      const Between between = DividedBy(products, xd);
      factors.FindBetween(0, between.low, between.high, found);
    }
  }
}

}  // namespace morvane
