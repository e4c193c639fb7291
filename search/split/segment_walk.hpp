// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/exact_fraction.hpp"
#include "search/split/row_shape.hpp"

#include <array>
#include <cstdint>
#include <type_traits>

namespace morvane {

// A stretch of the row whose parts a walk lists: numbers first..last, with
// the sign digits allowed in each gap (bit d for digit d: 0 "+", 1 "-",
// 2 "*", 3 "/"). When first > 0, the sign in the gap before it belongs to
// the part: it applies to the part's first term, or, when the part continues
// a term, to its first atom (the part's value is then the factor it brings).
// Otherwise the part starts the row.
struct SegmentSpec {
  int first = 0;
  int last = 0;
  std::array<std::uint8_t, kMaxRowNumbers> signs{};
  bool startsSum = false;  // the part is a sum of its own, as if it began the row
  bool continuesTerm = false;
  std::uint32_t noCut = 0;    // gaps that must not hold a + or - outside a group
  std::uint32_t grouped = 0;  // gaps that must lie inside a group
  int mostPairs = 3;
};

// Sign digits a gap may hold, as bits.
inline constexpr std::uint8_t kAnySign = 0b1111;
inline constexpr std::uint8_t kPlusOrMinus = 0b0011;
inline constexpr std::uint8_t kTimesOrOver = 0b1100;

// Gaps first..last as bits; none when last < first.
constexpr std::uint32_t GapsFrom(int first, int last) {
  if (last < first) return 0;
  return ((2u << last) - 1) & ~((1u << first) - 1);
}

// The signs that a range of sign codes fixes: its first fixedSigns gaps
// hold the base-4 digits of the range's index.
class RangeSigns {
 public:
  RangeSigns(int fixedSigns, std::uint32_t range) : fixedSigns_(fixedSigns), range_(range) {}

  bool Fixes(int gap) const { return gap < fixedSigns_; }
  unsigned Digit(int gap) const {
    return static_cast<unsigned>(range_ >> (2 * (fixedSigns_ - 1 - gap)) & 3);
  }
  // Narrows the signs a segment's gaps may hold, the one before it included,
  // to those of the range.
  void Fix(SegmentSpec& spec) const;

 private:
  int fixedSigns_;
  std::uint32_t range_;
};

// A part of an arrangement: its exact value (unreduced) as the sum of the
// terms before its last one and that last term, the bits of the hit key that
// it sets, and the pairs of brackets it holds. A part that continues a term
// also tells the factor it brings to that term.
struct Part {
  Fraction sum;
  Fraction term;
  Fraction factor;          // of a part that continues a term
  bool factorOnly = false;  // that part is all factor: sum and term stand for nothing
  std::uint64_t order = 0;
  int pairs = 0;

  Fraction Value() const { return Plus(sum, term); }
  // What such a part adds after its factor: the terms that follow.
  Fraction Rest() const { return factorOnly ? Fraction{0, 1} : Value(); }
};

// Calls sink(part) for every way of filling the segment's gaps, placing
// groups inside it (they never nest and hold two numbers or more) and marking
// its numbers, except those with a zero divisor, which are never hits.
template <class Sink>
class SegmentWalk {
 public:
  SegmentWalk(const RowShape& row, const SegmentSpec& spec, Sink& sink)
      : row_(row), layout_(row.layout()), spec_(spec), sink_(sink) {}

  void Run() {
    if (spec_.first == 0 || spec_.startsSum) {
      Number(spec_.first, 0, State{});
      return;
    }
    const int gap = spec_.first - 1;
    for (unsigned digit = 0; digit < 4; ++digit) {
      if ((spec_.signs[gap] >> digit & 1) == 0) continue;
      State state;
      state.order = layout_.Sign(gap, digit);
      if (spec_.continuesTerm) {
        state.term = {1, 1};
        state.leading = true;
      }
      Number(spec_.first, digit, state);
    }
  }

 private:
  struct State {
    Fraction sum{0, 1};   // the terms before the current one
    Fraction term{0, 1};  // the current term, signed
    Fraction groupSum{0, 1};
    Fraction groupTerm{0, 1};
    int groupFirst = -1;      // the open group's first number
    unsigned groupDigit = 0;  // the sign before the open group
    int pairs = 0;
    std::uint64_t order = 0;
    bool leading = false;   // the first term is the one the part continues
    Fraction factor{1, 1};  // that term's factor, once closed
  };

  // One more atom after the sign `digit`, outside the groups.
  static void ApplyOutside(unsigned digit, const Fraction& atom, State& s) {
    if (s.leading && digit < 2) {  // the continued term ends: its factor is known
      s.factor = s.term;
      s.leading = false;
      s.term = digit == 0 ? atom : Negated(atom);
      return;
    }
    Apply(digit, atom, s.sum, s.term);
  }

  // One more atom after the sign `digit`, in a sum of terms.
  static void Apply(unsigned digit, const Fraction& atom, Fraction& sum, Fraction& term) {
    switch (digit) {
      case 0:
        sum = Plus(sum, term);
        term = atom;
        break;
      case 1:
        sum = Plus(sum, term);
        term = Negated(atom);
        break;
      case 2:
        term = Times(term, atom);
        break;
      default:
        term = Over(term, atom);
        break;
    }
  }

  // Number k, after the sign `digit` (for the row's first number, "+").
  void Number(int k, unsigned digit, const State& before) {
    for (int opens = 0; opens < 2; ++opens) {
      if (opens != 0 &&
          (before.groupFirst >= 0 || before.pairs == spec_.mostPairs || k == spec_.last)) {
        continue;
      }
      State opened = before;
      if (opens != 0) {
        opened.groupFirst = k;
        opened.groupDigit = digit;
        ++opened.pairs;
      }
      const int marks = k < row_.maskBits() ? 2 : 1;
      for (int marked = 0; marked < marks; ++marked) {
        State s = opened;
        const Fraction atom{marked != 0 ? row_.Factorial(k) : row_.Number(k), 1};
        if (marked != 0) s.order |= layout_.Marked(k);
        if (s.groupFirst == k) {
          s.groupSum = {0, 1};
          s.groupTerm = atom;
        } else if (s.groupFirst >= 0) {
          Apply(digit, atom, s.groupSum, s.groupTerm);
        } else {
          ApplyOutside(digit, atom, s);
        }
        AfterNumber(k, opens != 0, s);
      }
    }
  }

  // Whether a group closes after number k, then the gap after it.
  void AfterNumber(int k, bool opened, const State& s) {
    const bool mayClose = s.groupFirst >= 0 && s.groupFirst < k;
    for (int closes = 0; closes < 2; ++closes) {
      if (closes != 0 && !mayClose) continue;
      if (closes == 0 && mayClose && k == spec_.last) continue;  // a group ends in its segment
      State t = s;
      if (!opened && closes == 0) t.order |= layout_.Unbracketed(k);
      if (closes != 0) {
        const Fraction group = Plus(t.groupSum, t.groupTerm);
        if (t.groupDigit == 3 && group.num == 0) continue;  // a zero divisor
        ApplyOutside(t.groupDigit, group, t);
        t.groupFirst = -1;
      }
      if (k == spec_.last) {
        if (t.leading) {
          sink_(Part{{0, 1}, {0, 1}, t.term, true, t.order, t.pairs});
        } else {
          sink_(Part{t.sum, t.term, t.factor, false, t.order, t.pairs});
        }
        continue;
      }
      const bool outside = t.groupFirst < 0;
      const bool noCut = (spec_.noCut >> k & 1) != 0;
      if (outside && (spec_.grouped >> k & 1) != 0) continue;
      for (unsigned digit = 0; digit < 4; ++digit) {
        if ((spec_.signs[k] >> digit & 1) == 0) continue;
        if (noCut && outside && digit < 2) continue;
        State next = t;
        next.order |= layout_.Sign(k, digit);
        Number(k + 1, digit, next);
      }
    }
  }

  const RowShape& row_;
  const HitKeyLayout& layout_;
  const SegmentSpec& spec_;
  Sink& sink_;
};

inline void RangeSigns::Fix(SegmentSpec& spec) const {
  for (int g = spec.first > 0 ? spec.first - 1 : 0; g < fixedSigns_ && g < spec.last; ++g) {
    spec.signs[g] &= static_cast<std::uint8_t>(1u << Digit(g));
  }
}

template <class Sink>
void WalkSegment(const RowShape& row, const SegmentSpec& spec, Sink&& sink) {
  SegmentWalk<std::remove_reference_t<Sink>>(row, spec, sink).Run();
}

}  // namespace morvane
