// SPDX-License-Identifier: MIT
#include "search/split/middle_group_family.hpp"

#include <algorithm>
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

// Ends of equal A + B, K1 K2 and sign before the group.
struct Class {
  Fraction ends;    // A + B
  Fraction factor;  // K1 K2
  bool divides = false;
  int pairs = 0;
  std::uint32_t begin = 0, end = 0;  // of its orders
};

struct Classes {
  std::vector<Class> classes;
  std::vector<std::uint64_t> orders;
};

// The exact check of a candidate hit.
bool Reaches(const Class& c, const Fraction& left, const Fraction& right, std::int64_t n) {
  const Fraction group = Plus(left, right);
  if (c.divides && group.num == 0) return false;
  const Fraction term = c.divides ? Over(c.factor, group) : Times(c.factor, group);
  const Fraction sum = Reduced(Plus(c.ends, term));
  return sum.den == 1 && sum.num == n;
}

// The group's value that makes the class reach n: nothing for none, every
// value when the class's factor is zero; unknown when it does not fit.
struct GroupTarget {
  enum Kind { kNone, kEvery, kValue, kUnknown } kind = kNone;
  Fraction value;
};

GroupTarget TargetOf(const Class& c, std::int64_t n) {
  const std::optional<Fraction> gap = Difference({n, 1}, c.ends);  // n - A - B
  if (!gap) return {GroupTarget::kUnknown, {}};
  if (c.factor.num == 0) return {gap->num == 0 ? GroupTarget::kEvery : GroupTarget::kNone, {}};
  if (c.divides) {  // K / G = gap
    if (gap->num == 0) return {};
    const std::optional<Fraction> g = Quotient(c.factor, *gap);
    return g ? GroupTarget{GroupTarget::kValue, *g} : GroupTarget{GroupTarget::kUnknown, {}};
  }
  const std::optional<Fraction> g = Quotient(*gap, c.factor);
  return g ? GroupTarget{GroupTarget::kValue, *g} : GroupTarget{GroupTarget::kUnknown, {}};
}

}  // namespace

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

  halves_.resize(static_cast<std::size_t>(row.middleWidth()));
  for (int r = 0; r < row.middleWidth(); ++r) {
    const int c = row.MiddleGap(r);
    halves_[r].resize(static_cast<std::size_t>(numbers));
    for (int l = highest_ + 1; l < numbers; ++l) {
      SegmentSpec half;
      half.first = c + 1;
      half.last = l;
      half.signs.fill(kAnySign);
      half.signs[c] = kPlusOrMinus;
      half.noCut = row.GapsBefore(c) & GapsFrom(c + 1, l - 1);
      half.mostPairs = 0;
      ValueStore& store = halves_[r][l];
      WalkSegment(row, half,
                  [&store](const Part& part) { store.Add(0, Reduced(part.Value()), part.order); });
      store.Seal();
    }
  }
}

void MiddleGroupFamily::Collect(std::uint32_t range, std::vector<HitKey>& hits) const {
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
          Class key{Reduced(Plus(a.rest, b.rest)), Reduced(Times(a.factor, b.factor)), a.divides,
                    a.pairs + b.pairs};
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
          out.classes.back().begin = static_cast<std::uint32_t>(out.orders.size());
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
      WalkSegment(row_, half, [&](const Part& part) {
        const Fraction left = Reduced(part.Value());
        const std::uint64_t leftOrder = part.order & ~layout.Unbracketed(f);
        for (int l = highest_ + 1; l < numbers; ++l) {
          const ValueStore& halves = halves_[r][l];
          const Classes& classes = ends[f][l];
          for (const Class& cls : classes.classes) {
            if (!row_.Section(cls.pairs + 1)) continue;
            const std::uint64_t order = leftOrder | layout.Section(cls.pairs + 1);
            for (std::int64_t n = window.low;; ++n) {
              const auto found = [&](const ValueStore::Entry& right) {
                if (!Reaches(cls, left, right.value, n)) return;
                const std::uint64_t both = order | (right.order & ~layout.Unbracketed(l));
                for (std::uint32_t k = cls.begin; k < cls.end; ++k) {
                  hits.push_back({both | classes.orders[k], n});
                }
              };
              const GroupTarget target = TargetOf(cls, n);
              std::optional<Fraction> right;
              if (target.kind == GroupTarget::kValue) right = Difference(target.value, left);
              if (right) {
                halves.FindNear(0, ToDouble(*right), found);
              } else if (target.kind != GroupTarget::kNone) {
                halves.ForAll(0, found);  // every right half, or those that may
              }
              if (n == window.high) break;
            }
          }
        }
      });
    }
  }
}

}  // namespace morvane
