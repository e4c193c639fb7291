// SPDX-License-Identifier: MIT
#include "search/split/group_ends.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace morvane {
namespace {

// Finds what can surround a bracketed group that holds every middle gap, and which group values
// bring the whole to a number of the window. The constructor walks what follows the group once,
// for every range; OfRange walks what precedes it under the range's signs, pairs the two sides and
// merges pairs of equal effect into classes. Each class gets an approximate target per whole
// number or, for a wide window, one span of group values. These doubles only narrow a search:
// Reaches and WholeTotal decide on exact fractions.
GroupTarget TargetOf(const GroupClass& c, const SplitValue& ends, std::int64_t n) {
  const double gap = WholeMinus(n, ends);  // exactly 0 when n = A + B
  if (c.factor.num == 0) return {gap == 0 ? GroupTarget::kEvery : GroupTarget::kNone, 0};
  const double factor = ToDouble(c.factor);
  if (c.divides) {  // K / G = gap
    // A nonzero K divided by a group is never 0, so no group closes a gap of 0. With K = 6 and a
    // gap of 3 the group is 2; had K multiplied the group, it would be 1/2.
    if (gap == 0) return {};
    return {GroupTarget::kValue, factor / gap};
  }
  return {GroupTarget::kValue, gap / factor};
}

// What comes before the group: A, then K1 and the sign that joins it to the
// group (K1 = +-1 when the group starts a term).
struct Before {
  Fraction rest;    // A
  Fraction factor;  // K1, with the term's sign
  bool divides = false;
  std::uint64_t order = 0;
  int pairs = 0;
};

}  // namespace

// A group of 0 is turned away before Over, which needs a nonzero divisor. The sum must be reduced
// before its denominator is tested: ends 1/2, factor 3 and group 1/2 add up to 4/2, which is whole
// only as 2/1.
bool GroupClass::Reaches(const Fraction& group, std::int64_t n) const {
  if (divides && group.num == 0) return false;
  const Fraction term = divides ? Over(factor, group) : Times(factor, group);
  const Fraction sum = Reduced(Plus(ends, term));
  return sum.den == 1 && sum.num == n;
}

// Solves the same equation as Reaches for the group: ends 1/2, n = 2 and factor 3 leave a gap of
// 3/2, so the group is 1/2 when multiplied and 2 when it divides. Call it only where TargetOf gave
// kValue, which rules out the zero divisors Quotient does not accept.
std::optional<Fraction> GroupClass::ExactTarget(std::int64_t n) const {
  const std::optional<Fraction> gap = Difference({n, 1}, ends);
  if (!gap) return std::nullopt;
  return divides ? Quotient(factor, *gap) : Quotient(*gap, factor);
}

// With window 1 to 10, ends 1/2 and factor 2, the term lies between 0.5 and 9.5 and a multiplied
// group between 0.25 and 4.75, rounding margins aside. A zero factor leaves the ends alone to
// decide. The approximate fields must already be set.
GroupClass::Span GroupClass::GroupSpan(const ValueRange& window) const {
  const bool endsReach = ends.den == 1 && ends.num >= window.low && ends.num <= window.high;
  if (factor.num == 0) return {endsReach ? GroupTarget::kEvery : GroupTarget::kNone, {}};
  const Between term =
      LessBy({static_cast<double>(window.low), static_cast<double>(window.high)}, endsApprox);
  if (!divides) return {GroupTarget::kValue, DividedBy(term, factorApprox)};
  // K / G may come as near 0 as it likes: G as large.
  if (term.low <= 0 && term.high >= 0) return {GroupTarget::kEvery, {}};
  const double a = factorApprox / term.low;
  const double b = factorApprox / term.high;
  return {GroupTarget::kValue, Widened(a, b, std::fabs(a) + std::fabs(b))};
}

// A cheap screen ahead of WholeTotal. The scale grows with the cancellation inside g: a g of 1
// summed from magnitudes of 1000 multiplies the term's share by 1001, so the screen loosens where
// g is least certain.
bool GroupClass::MayBeWholeAt(double g, double gScale) const {
  // g is within 2^-50 gScale of the group: the term within that relative to
  // g; a g of 0 or past the doubles' range makes the screen pass.
  const double relative = 1 + gScale / std::fabs(g);
  const double term = divides ? factorApprox / g : factorApprox * g;
  return MayBeWhole(endsApprox + term, std::fabs(endsApprox) + relative * std::fabs(term));
}

std::optional<std::int64_t> GroupClass::WholeTotal(const Fraction& group,
                                                   const ValueRange& window) const {
  if (divides && group.num == 0) return std::nullopt;
  const Fraction term = divides ? Over(factor, group) : Times(factor, group);
  const Fraction sum = Reduced(Plus(ends, term));
  // The window check comes before the narrowing to 64 bits, so the cast loses nothing.
  if (sum.den != 1 || sum.num < window.low || sum.num > window.high) return std::nullopt;
  return static_cast<std::int64_t>(sum.num);
}

GroupEnds::GroupEnds(const RowShape& row, bool wideWindow) : row_(row), wideWindow_(wideWindow) {
  if (row.middleWidth() == 0) return;
  const int numbers = row.numbers();
  after_.resize(static_cast<std::size_t>(numbers));
  for (int l = row.HighestMiddleGap() + 1; l < numbers; ++l) {
    if (l == numbers - 1) {
      // Nothing follows a group that ends at the last number: K2 = 1 and B = 0 leave the other
      // side as it is.
      after_[l].push_back({{1, 1}, {0, 1}, 0, 0});
      continue;
    }
    SegmentSpec after;
    after.first = l + 1;
    after.last = numbers - 1;
    after.signs.fill(kAnySign);
    after.continuesTerm = true;
    after.mostPairs = 2;
    WalkSegment(row, after, [this, l](const Part& part) {
      after_[l].push_back({Reduced(part.factor), Reduced(part.Rest()), part.order, part.pairs});
    });
  }
}

// The result is empty when there is no middle gap or no whole number in the window, so callers
// must test for both before indexing it.
GroupEndsOfRange GroupEnds::OfRange(const RangeSigns& signs) const {
  const ValueRange& window = row_.window();
  if (row_.middleWidth() == 0 || window.empty()) return {};
  const HitKeyLayout& layout = row_.layout();
  const int numbers = row_.numbers();
  const int lowest = row_.LowestMiddleGap();
  GroupEndsOfRange ends(static_cast<std::size_t>(lowest + 1),
                        std::vector<GroupClasses>(static_cast<std::size_t>(numbers)));
  for (int f = 0; f <= lowest; ++f) {
    std::vector<Before> before;
    if (f == 0) {
      before.push_back({{0, 1}, {1, 1}, false, 0, 0});
    } else {
      SegmentSpec start;
      start.first = 0;
      start.last = f - 1;
      start.signs.fill(kAnySign);
      start.mostPairs = 2;
      signs.Fix(start);
      // One bit per sign digit: a gap the range fixes to digit 2 leaves only 0b0100.
      const std::uint8_t joins =
          signs.Fixes(f - 1) ? static_cast<std::uint8_t>(1u << signs.Digit(f - 1)) : kAnySign;
      WalkSegment(row_, start, [&](const Part& part) {
        for (unsigned digit = 0; digit < 4; ++digit) {
          if ((joins >> digit & 1) == 0) continue;
          const std::uint64_t order = part.order | layout.Sign(f - 1, digit);
          if (digit < 2) {
            // Digits 0 and 1 start a new term, so all that came before is A. Digits 2 and 3 carry
            // on the last term, which becomes K1: in 5 - 2 * G, A is 5 and K1 is -2.
            before.push_back(
                {Reduced(part.Value()), {digit == 0 ? 1 : -1, 1}, false, order, part.pairs});
          } else {
            before.push_back(
                {Reduced(part.sum), Reduced(part.term), digit == 3, order, part.pairs});
          }
        }
      });
    }
    for (int l = row_.HighestMiddleGap() + 1; l < numbers; ++l) {
      struct Member {
        GroupClass key;
        std::uint64_t order;
      };
      std::vector<Member> members;
      for (const Before& a : before) {
        for (const After& b : after_[l]) {
          // Each side was walked with up to two pairs of its own, so the limit must be checked
          // again on their sum.
          if (a.pairs + b.pairs > 2) continue;
          GroupClass key;
          key.ends = Reduced(Plus(a.rest, b.rest));
          key.factor = Reduced(Times(a.factor, b.factor));
          key.divides = a.divides;
          key.pairs = a.pairs + b.pairs;
          members.push_back({key, a.order | b.order});
        }
      }
      // Comparing numerators and denominators compares values only because both fractions are
      // reduced. The sort then puts equal keys side by side, which lets a class hold its orders as
      // one contiguous stretch.
      const auto tied = [](const GroupClass& x) {
        return std::tie(x.pairs, x.divides, x.ends.num, x.ends.den, x.factor.num, x.factor.den);
      };
      std::sort(members.begin(), members.end(),
                [&](const Member& x, const Member& y) { return tied(x.key) < tied(y.key); });
      GroupClasses& out = ends[f][l];
      for (std::size_t k = 0; k < members.size(); ++k) {
        if (k == 0 || tied(members[k].key) != tied(members[k - 1].key)) {
          out.classes.push_back(members[k].key);
          GroupClass& added = out.classes.back();
          added.begin = static_cast<std::uint32_t>(out.orders.size());
          added.endsApprox = ToDouble(added.ends);
          added.factorApprox = ToDouble(added.factor);
          if (wideWindow_) added.span = added.GroupSpan(window);
          const SplitValue split = Split(added.ends);
          // Targets are indexed by n - window.low. The loop ends by the break, so n never steps
          // past window.high; the early return for an empty window is what guarantees it gets
          // there.
          for (std::int64_t n = window.low; !wideWindow_; ++n) {  // a wide one looks none up
            added.targets.push_back(TargetOf(added, split, n));
            if (n == window.high) break;
          }
        }
        out.orders.push_back(members[k].order);
        out.classes.back().end = static_cast<std::uint32_t>(out.orders.size());
      }
    }
  }
  return ends;
}

}  // namespace morvane
