// SPDX-License-Identifier: MIT
#include "search/split/middle_group_family.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace morvane {
namespace {

// What comes before the group: A, then K1 and the sign that joins it to the
// group (K1 = +-1 when the group starts a term).
struct LeftEnd {
  Fraction rest;    // A
  Fraction factor;  // K1, with the term's sign
  bool divides = false;
  std::uint64_t order = 0;
  int pairs = 0;
};

// The group's value that makes a class reach a whole number n: none, any
// (the class's factor is zero), or about `approx`.
struct GroupTarget {
  enum Kind { kNone, kEvery, kValue } kind = kNone;
  double approx = 0;
};

// Ends of equal A + B, K1 K2 and sign before the group, with the group's
// target for each whole number of the window.
struct Class {
  Fraction ends;    // A + B
  Fraction factor;  // K1 K2
  bool divides = false;
  int pairs = 0;
  std::uint32_t begin = 0, end = 0;  // of its orders
  std::vector<GroupTarget> targets;
};

// The exact check of a candidate hit.
bool Reaches(const Class& c, const Fraction& left, const Fraction& right, std::int64_t n) {
  const Fraction group = Plus(left, right);
  if (c.divides && group.num == 0) return false;
  const Fraction term = c.divides ? Over(c.factor, group) : Times(c.factor, group);
  const Fraction sum = Reduced(Plus(c.ends, term));
  return sum.den == 1 && sum.num == n;
}

// n - A - B as a double within a relative 2^-51 or so.
double Gap(std::int64_t n, const SplitValue& ends) {
  const Int128 whole = Int128{n} - ends.floor;
  if (ends.rem == 0) return static_cast<double>(whole);
  Int128 num = 0;
  if (!__builtin_mul_overflow(whole, static_cast<Int128>(ends.den), &num) &&
      !__builtin_sub_overflow(num, static_cast<Int128>(ends.rem), &num)) {
    return static_cast<double>(num) / static_cast<double>(ends.den);
  }
  return static_cast<double>(whole) - static_cast<double>(ends.rem) / static_cast<double>(ends.den);
}

GroupTarget TargetOf(const Class& c, const SplitValue& ends, std::int64_t n) {
  const double gap = Gap(n, ends);  // exactly 0 when n = A + B
  if (c.factor.num == 0) return {gap == 0 ? GroupTarget::kEvery : GroupTarget::kNone, 0};
  const double factor = ToDouble(c.factor);
  if (c.divides) {  // K / G = gap
    if (gap == 0) return {};
    return {GroupTarget::kValue, factor / gap};
  }
  return {GroupTarget::kValue, gap / factor};
}

// The exact value of the group that makes the class reach n; nothing when
// it does not fit 128 bits.
std::optional<Fraction> ExactGroup(const Class& c, std::int64_t n) {
  const std::optional<Fraction> gap = Difference({n, 1}, c.ends);
  if (!gap) return std::nullopt;
  return c.divides ? Quotient(c.factor, *gap) : Quotient(*gap, c.factor);
}

}  // namespace

struct MiddleGroupFamily::Classes {
  std::vector<Class> classes;
  std::vector<std::uint64_t> orders;
};

MiddleGroupFamily::MiddleGroupFamily(const RowShape& row, int fixedSigns)
    : row_(row), fixedSigns_(fixedSigns) {
  if (row.middleWidth() == 0) return;
  const int numbers = row.numbers();
  lowest_ = row.LowestMiddleGap();
  highest_ = row.HighestMiddleGap();

  rightEnds_.resize(static_cast<std::size_t>(numbers));
  for (int l = highest_ + 1; l < numbers; ++l) {
    if (l == numbers - 1) {
      rightEnds_[l].push_back({{1, 1}, {0, 1}, 0, 0});
      continue;
    }
    SegmentSpec after;
    after.first = l + 1;
    after.last = numbers - 1;
    after.signs.fill(kAnySign);
    after.continuesTerm = true;
    after.mostPairs = 2;
    WalkSegment(row, after, [this, l](const Part& part) {
      rightEnds_[l].push_back({Reduced(part.factor), Reduced(part.Rest()), part.order, part.pairs});
    });
  }

  halves_.assign(static_cast<std::size_t>(row.middleWidth()),
                 std::vector<ValueStore>(static_cast<std::size_t>(numbers)));
  const int ends = numbers - highest_ - 1;
  tbb::parallel_for(0, row.middleWidth() * ends, [&](int job) {
    const int r = job / ends;
    const int l = highest_ + 1 + job % ends;
    const int c = row.MiddleGap(r);
    {
      SegmentSpec half;
      half.first = c + 1;
      half.last = l;
      half.signs.fill(kAnySign);
      half.signs[c] = kPlusOrMinus;
      half.noCut = row.GapsBefore(c) & GapsFrom(c + 1, l - 1);
      half.mostPairs = 0;
      ValueStore& store = halves_[r][l];
      WalkSegment(row, half,
                  [&store](const Part& part) { store.Add(0, part.Value(), part.order); });
      store.Seal();
    }
  });
}

void MiddleGroupFamily::Collect(std::uint32_t range, HitCollector& hits) const {
  const ValueRange& window = row_.window();
  if (window.empty() || row_.middleWidth() == 0) return;
  const HitKeyLayout& layout = row_.layout();
  const int numbers = row_.numbers();
  const RangeSigns signs(fixedSigns_, range);

  // The classes of the ends, for each first number f and last number l of
  // the group.
  std::vector<std::vector<Classes>> ends(static_cast<std::size_t>(lowest_ + 1),
                                         std::vector<Classes>(static_cast<std::size_t>(numbers)));
  for (int f = 0; f <= lowest_; ++f) {
    std::vector<LeftEnd> left;
    if (f == 0) {
      left.push_back({{0, 1}, {1, 1}, false, 0, 0});
    } else {
      SegmentSpec before;
      before.first = 0;
      before.last = f - 1;
      before.signs.fill(kAnySign);
      before.mostPairs = 2;
      signs.Fix(before);
      const std::uint8_t joins =
          signs.Fixes(f - 1) ? static_cast<std::uint8_t>(1u << signs.Digit(f - 1)) : kAnySign;
      WalkSegment(row_, before, [&](const Part& part) {
        for (unsigned digit = 0; digit < 4; ++digit) {
          if ((joins >> digit & 1) == 0) continue;
          const std::uint64_t order = part.order | layout.Sign(f - 1, digit);
          if (digit < 2) {
            left.push_back(
                {Reduced(part.Value()), {digit == 0 ? 1 : -1, 1}, false, order, part.pairs});
          } else {
            left.push_back({Reduced(part.sum), Reduced(part.term), digit == 3, order, part.pairs});
          }
        }
      });
    }
    for (int l = highest_ + 1; l < numbers; ++l) {
      struct Member {
        Class key;
        std::uint64_t order;
      };
      std::vector<Member> members;
      for (const LeftEnd& a : left) {
        for (const RightEnd& b : rightEnds_[l]) {
          if (a.pairs + b.pairs > 2) continue;
          Class key{Reduced(Plus(a.rest, b.rest)),
                    Reduced(Times(a.factor, b.factor)),
                    a.divides,
                    a.pairs + b.pairs,
                    0,
                    0,
                    {}};
          members.push_back({key, a.order | b.order});
        }
      }
      const auto tied = [](const Class& x) {
        return std::tie(x.pairs, x.divides, x.ends.num, x.ends.den, x.factor.num, x.factor.den);
      };
      std::sort(members.begin(), members.end(),
                [&](const Member& x, const Member& y) { return tied(x.key) < tied(y.key); });
      Classes& out = ends[f][l];
      for (std::size_t k = 0; k < members.size(); ++k) {
        if (k == 0 || tied(members[k].key) != tied(members[k - 1].key)) {
          out.classes.push_back(members[k].key);
          Class& added = out.classes.back();
          added.begin = static_cast<std::uint32_t>(out.orders.size());
          const SplitValue split = Split(added.ends);
          for (std::int64_t n = window.low;; ++n) {
            added.targets.push_back(TargetOf(added, split, n));
            if (n == window.high) break;
          }
        }
        out.orders.push_back(members[k].order);
        out.classes.back().end = static_cast<std::uint32_t>(out.orders.size());
      }
    }
  }

  for (int r = 0; r < row_.middleWidth(); ++r) {
    const int c = row_.MiddleGap(r);
    for (int f = 0; f <= lowest_ && f <= c; ++f) {
      SegmentSpec half;
      half.first = f;
      half.last = c;
      half.signs.fill(kAnySign);
      half.startsSum = true;
      half.noCut = row_.GapsBefore(c) & GapsFrom(f, c - 1);
      half.mostPairs = 0;
      signs.Fix(half);
      std::vector<ValueStore::Entry> lefts;
      WalkSegment(row_, half, [&](const Part& part) {
        lefts.push_back({part.Value(), part.order & ~layout.Unbracketed(f)});
      });
      ValueStore leftStore;  // filled when the left halves are the side looked up
      for (int l = highest_ + 1; l < numbers; ++l) {
        const ValueStore& halves = halves_[r][l];
        const Classes& classes = ends[f][l];
        const std::uint64_t rightEnd = ~layout.Unbracketed(l);
        // The range's own left halves or every range's right halves: the
        // shorter list is walked, the other looked up.
        if (lefts.size() <= halves.size()) {
          for (const ValueStore::Entry& left : lefts) {
            Join(classes, left, halves, rightEnd, true, hits);
          }
        } else {
          if (leftStore.size() == 0) {
            for (const ValueStore::Entry& left : lefts) leftStore.Add(0, left.value, left.order);
            leftStore.Seal();
          }
          halves.ForAll(0, [&](const ValueStore::Entry& right) {
            Join(classes, {right.value, right.order & rightEnd}, leftStore, ~std::uint64_t{0},
                 false, hits);
          });
        }
      }
    }
  }
}

// For each class and whole number n, the halves in `other` that complete
// `half` to the group the class needs; otherMask clears the bracket bit of
// the other half's end.
void MiddleGroupFamily::Join(const Classes& classes, const ValueStore::Entry& half,
                             const ValueStore& other, std::uint64_t otherMask, bool halfIsLeft,
                             HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  const double approx = ToDouble(half.value);
  for (const Class& cls : classes.classes) {
    if (!row_.Section(cls.pairs + 1)) continue;
    const std::uint64_t order = half.order | layout.Section(cls.pairs + 1);
    for (std::int64_t n = window.low;; ++n) {
      const auto found = [&](const ValueStore::Entry& entry) {
        const bool reaches = halfIsLeft ? Reaches(cls, half.value, entry.value, n)
                                        : Reaches(cls, entry.value, half.value, n);
        if (!reaches) return;
        const std::uint64_t both = order | (entry.order & otherMask);
        for (std::uint32_t k = cls.begin; k < cls.end; ++k) {
          hits.Add({both | classes.orders[k], n});
        }
      };
      const GroupTarget& target = cls.targets[static_cast<std::size_t>(n - window.low)];
      if (target.kind == GroupTarget::kEvery) {
        other.ForAll(0, found);
      } else if (target.kind == GroupTarget::kValue) {
        const double rest = target.approx - approx;
        // Near cancellation the double loses the other half: work it out exactly.
        if (std::fabs(rest) >= 0x1p-8 * (std::fabs(target.approx) + std::fabs(approx))) {
          other.FindNear(0, rest, found);
        } else {
          const std::optional<Fraction> group = ExactGroup(cls, n);
          const std::optional<Fraction> exact =
              group ? Difference(*group, Reduced(half.value)) : std::nullopt;
          if (exact) {
            other.FindNear(0, ToDouble(*exact), found);
          } else {
            other.ForAll(0, found);
          }
        }
      }
      if (n == window.high) break;
    }
  }
}

}  // namespace morvane
