// SPDX-License-Identifier: MIT
#include "search/split/middle_product_family.hpp"

#include "search/parallel/side_by_side.hpp"
#include "search/split/walk_in_shares.hpp"
#include "search/split/wide_window.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace morvane {
namespace {

// Past this many heads that classes, whole numbers and factors need, the
// heads are stored and the factors walked instead. The needs are a range's
// own, held while it looks them up (about 100 bytes each, for up to four
// sections): a few of them per range under way.
constexpr std::uint64_t kMostTargets = std::uint64_t{1} << 12;

// Heads stored at once, when they are the side looked up (some 100 bytes
// each while the store is sealed).
constexpr std::size_t kMostStoredHeads = std::size_t{1} << 14;

// The exact check of a candidate hit: c + x · y == n.
bool SumsTo(const Fraction& c, const Fraction& x, const Fraction& y, std::int64_t n) {
  const Fraction sum = Reduced(Plus(c, Times(x, y)));
  return sum.den == 1 && sum.num == n;
}

}  // namespace

MiddleProductFamily::MiddleProductFamily(const RowShape& row, int fixedSigns, bool wideWindow)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  if (row.middleWidth() == 0) return;
  const int numbers = row.numbers();
  lowest_ = row.LowestMiddleGap();
  highest_ = row.HighestMiddleGap();
  const auto reduced = [](std::vector<Reduced>& into) {
    return [&into](const Part& part) {
      into.push_back({morvane::Reduced(part.Value()), part.order, part.pairs});
    };
  };

  rightEnds_.resize(static_cast<std::size_t>(numbers));
  for (int j = highest_ + 1; j < numbers; ++j) {
    if (j == numbers - 1) {
      rightEnds_[j].push_back({});
      continue;
    }
    SegmentSpec end;
    end.first = j + 1;
    end.last = numbers - 1;
    end.signs.fill(kAnySign);
    end.signs[j] = kPlusOrMinus;
    WalkSegment(row, end, reduced(rightEnds_[j]));
  }

  factors_.assign(static_cast<std::size_t>(row.middleWidth()),
                  std::vector<ValueStore>(static_cast<std::size_t>(numbers)));
  const int ends = numbers - highest_ - 1;
  // Each store its own task: one is far larger than the others and should
  // not wait behind them on a busy thread.
  EachSideBySide(0, row.middleWidth() * ends, [&](int job) {
    const int r = job / ends;
    const int j = highest_ + 1 + job % ends;
    const int m = row.MiddleGap(r);
    {
      SegmentSpec factor;
      factor.first = m + 1;
      factor.last = j;
      factor.signs.fill(kAnySign);
      factor.signs[m] = kTimesOrOver;
      factor.continuesTerm = true;
      factor.noCut = GapsFrom(m + 1, j - 1);
      factor.grouped = row.GapsBefore(m) & factor.noCut;
      ValueStore& store = factors_[r][j];
      std::vector<ValueStore> shares(static_cast<std::size_t>(SharesOf(factor)));
      WalkInShares(row, factor, [&shares](int share, const Part& part) {
        shares[share].Add(part.pairs, part.factor, part.order);
      });
      store.Merge(shares);
      store.Seal();
      if (wideWindow_) store.SortByValue();
    }
  });
}

void MiddleProductFamily::Collect(std::uint32_t range, HitCollector& hits) const {
  const ValueRange& window = row_.window();
  if (window.empty() || row_.middleWidth() == 0) return;
  const auto wholeNumbers =
      static_cast<std::uint64_t>(window.high) - static_cast<std::uint64_t>(window.low) + 1;
  const int numbers = row_.numbers();
  const RangeSigns signs(fixedSigns_, range);

  for (int i = 0; i <= lowest_; ++i) {
    // Classes of equal A + B for the middle term's start i and each end j:
    // one start's at a time, since they are the range's largest own parts.
    const std::vector<Classes> ends = EndClasses(signs, i);
    for (int r = 0; r < row_.middleWidth(); ++r) {
      const int m = row_.MiddleGap(r);
      if (i > m) continue;
      SegmentSpec head;
      head.first = i;
      head.last = m;
      head.signs.fill(kAnySign);
      if (i > 0) head.signs[i - 1] = kPlusOrMinus;
      signs.Fix(head);
      if (i > 0 && head.signs[i - 1] == 0) continue;
      head.noCut = GapsFrom(i, m - 1);
      head.grouped = row_.GapsBefore(m) & head.noCut;
      std::vector<Unreduced> heads;
      WalkSegment(row_, head, [&heads](const Part& part) {
        heads.push_back({part.Value(), part.order, part.pairs});
      });
      for (int j = highest_ + 1; j < numbers; ++j) {
        const ValueStore& factors = factors_[r][j];
        const Classes& classes = ends[j];
        if (wideWindow_) {
          for (const Unreduced& x : heads) JoinWide(classes, x, factors, hits);
          continue;
        }
        // One side is walked, the other looked up: the heads are the range's
        // own, the factors every range's. With few factors, the heads they
        // need are worked out and each head is looked up once.
        const std::uint64_t targets = classes.classes.size() * wholeNumbers * factors.size();
        if (heads.size() > factors.size() && targets <= kMostTargets) {
          JoinByTargets(classes, factors, heads, hits);
        } else if (heads.size() <= factors.size()) {
          for (const Unreduced& x : heads) {
            Join(classes, x.value, x.order, x.pairs, factors, hits);
          }
        } else {
          // The heads stored a part at a time: a range's store stays small.
          for (std::size_t from = 0; from < heads.size(); from += kMostStoredHeads) {
            ValueStore headStore;
            const std::size_t to = std::min(heads.size(), from + kMostStoredHeads);
            for (std::size_t k = from; k < to; ++k) {
              headStore.Add(heads[k].pairs, heads[k].value, heads[k].order);
            }
            headStore.Seal();
            factors.ForEach([&](const ValueStore::Entry& y, int pairs) {
              Join(classes, y.value, y.order, pairs, headStore, hits);
            });
          }
        }
      }
    }
  }
}

std::vector<MiddleProductFamily::Classes> MiddleProductFamily::EndClasses(const RangeSigns& signs,
                                                                          int i) const {
  const ValueRange& window = row_.window();
  const int numbers = row_.numbers();
  std::vector<Reduced> left;
  if (i == 0) {
    left.push_back({});
  } else {
    SegmentSpec start;
    start.first = 0;
    start.last = i - 1;
    start.signs.fill(kAnySign);
    signs.Fix(start);
    WalkSegment(row_, start, [&left](const Part& part) {
      left.push_back({morvane::Reduced(part.Value()), part.order, part.pairs});
    });
  }
  std::vector<Classes> ends(static_cast<std::size_t>(numbers));
  for (int j = highest_ + 1; j < numbers; ++j) {
    struct Member {
      Fraction value;
      int pairs;
      std::uint64_t order;
    };
    std::vector<Member> members;
    for (const Reduced& a : left) {
      for (const Reduced& b : rightEnds_[j]) {
        if (a.pairs + b.pairs > 3) continue;
        members.push_back(
            {morvane::Reduced(Plus(a.value, b.value)), a.pairs + b.pairs, a.order | b.order});
      }
    }
    std::sort(members.begin(), members.end(), [](const Member& x, const Member& y) {
      return std::tie(x.pairs, x.value.num, x.value.den) <
             std::tie(y.pairs, y.value.num, y.value.den);
    });
    Classes& out = ends[j];
    out.wholeNumbers = static_cast<std::size_t>(static_cast<std::uint64_t>(window.high) -
                                                static_cast<std::uint64_t>(window.low)) +
                       1;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const Member& m = members[k];
      if (k == 0 || m.pairs != members[k - 1].pairs || m.value.num != members[k - 1].value.num ||
          m.value.den != members[k - 1].value.den) {
        const auto at = static_cast<std::uint32_t>(out.orders.size());
        out.classes.push_back({m.value, m.pairs, at, at, ToDouble(m.value)});
        if (!wideWindow_) {  // a wide window looks no whole number up
          const SplitValue split = Split(m.value);
          for (std::int64_t n = window.low;; ++n) {
            out.rests.push_back(WholeMinus(n, split));
            if (n == window.high) break;
          }
        }
      }
      out.orders.push_back(m.order);
      out.classes.back().end = static_cast<std::uint32_t>(out.orders.size());
    }
  }
  return ends;
}

// The heads that each class, whole number and factor need, looked up for
// each head.
void MiddleProductFamily::JoinByTargets(const Classes& classes, const ValueStore& factors,
                                        const std::vector<Unreduced>& heads,
                                        HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  struct Need {
    const Class* c;
    std::int64_t n;
    const ValueStore::Entry* factor;
    int pairs;      // of the whole candidate
    int headPairs;  // of the head it needs
  };
  std::vector<Need> needs;
  ValueStore wanted;          // by the pairs the head must hold
  std::vector<Need> anyHead;  // a zero factor: every head, when n - A - B is zero
  for (const Class& c : classes.classes) {
    for (std::int64_t n = window.low;; ++n) {
      const double rest = classes.Rest(c, n - window.low);
      factors.ForEach([&](const ValueStore::Entry& y, int yPairs) {
        for (int total = c.pairs + yPairs; total <= 3; ++total) {
          if (!row_.Section(total)) continue;
          const int headPairs = total - c.pairs - yPairs;
          if (y.value.num == 0) {
            if (rest == 0) anyHead.push_back({&c, n, &y, total, headPairs});
            continue;
          }
          wanted.AddApprox(headPairs, rest / ToDouble(y.value), needs.size());
          needs.push_back({&c, n, &y, total, headPairs});
        }
      });
      if (n == window.high) break;
    }
  }
  wanted.Seal();
  const auto emit = [&](const Unreduced& x, const Need& need) {
    if (!SumsTo(need.c->value, x.value, need.factor->value, need.n)) return;
    const std::uint64_t both = x.order | need.factor->order | layout.Section(need.pairs);
    hits.AddAlike(both, classes.OrdersOf(*need.c), need.n);
  };
  for (const Unreduced& x : heads) {
    wanted.FindNear(x.pairs, ToDouble(x.value),
                    [&](const ValueStore::Entry& entry) { emit(x, needs[entry.order]); });
    for (const Need& need : anyHead) {
      if (x.pairs == need.headPairs) emit(x, need);
    }
  }
}

// For each class and whole number n, the parts of `other` whose value times
// `value` makes the class reach n.
void MiddleProductFamily::Join(const Classes& classes, const Fraction& value, std::uint64_t order,
                               int pairs, const ValueStore& other, HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  const double approx = ToDouble(value);
  for (const Class& c : classes.classes) {
    const int pairsBefore = c.pairs + pairs;
    if (pairsBefore > 3) continue;
    for (std::int64_t n = window.low;; ++n) {
      const double rest = classes.Rest(c, n - window.low);
      for (int total = pairsBefore; total <= 3; ++total) {
        if (!row_.Section(total)) continue;
        const auto found = [&](const ValueStore::Entry& y) {
          if (!SumsTo(c.value, value, y.value, n)) return;
          const std::uint64_t both = order | y.order | layout.Section(total);
          hits.AddAlike(both, classes.OrdersOf(c), n);
        };
        if (value.num == 0) {
          if (rest == 0) other.ForAll(total - pairsBefore, found);
        } else {
          other.FindNear(total - pairsBefore, rest / approx, found);
        }
      }
      if (n == window.high) break;
    }
  }
}

void MiddleProductFamily::JoinWide(const Classes& classes, const Unreduced& x,
                                   const ValueStore& factors, HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const ValueRange& window = row_.window();
  const Between wholes{static_cast<double>(window.low), static_cast<double>(window.high)};
  const double xd = ToDouble(x.value);
  const double inverse = 1 / xd;  // for each class's bounds
  for (const Class& c : classes.classes) {
    const int pairsBefore = c.pairs + x.pairs;
    if (pairsBefore > 3) continue;
    const double cd = c.approx;
    // A zero head makes the term 0: the class alone must be a whole number
    // of the window, and every factor goes.
    if (x.value.num == 0 &&
        (c.value.den != 1 || c.value.num < window.low || c.value.num > window.high)) {
      continue;
    }
    const Between between =
        x.value.num == 0 ? Between{} : TimesInverse(LessBy(wholes, cd), inverse);
    const auto found = [&](int total, const ValueStore::Entry& y) {
      const double product = xd * ToDouble(y.value);
      if (!MayBeWhole(cd + product, std::fabs(cd) + std::fabs(product))) return;
      const Fraction exact = morvane::Reduced(Plus(c.value, Times(x.value, y.value)));
      if (exact.den != 1 || exact.num < window.low || exact.num > window.high) return;
      const auto n = static_cast<std::int64_t>(exact.num);
      const std::uint64_t both = x.order | y.order | layout.Section(total);
      hits.AddAlike(both, classes.OrdersOf(c), n);
    };
    for (int total = pairsBefore; total <= 3; ++total) {
      if (!row_.Section(total)) continue;
      const auto atTotal = [&](const ValueStore::Entry& y) { found(total, y); };
      if (x.value.num == 0) {
        factors.ForAll(total - pairsBefore, atTotal);
      } else {
        factors.FindBetween(total - pairsBefore, between.low, between.high, atTotal);
      }
    }
  }
}

}  // namespace morvane
