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
      Number(spec_.first, 0, State{}, 0);
      return;
    }
    const int gap = spec_.first - 1;
    for (unsigned digit = 0; digit < 4; ++digit) {
      if ((spec_.signs[gap] >> digit & 1) == 0) continue;
      State state;
      if (spec_.continuesTerm) {
        state.term = {1, 1};
        state.leading = true;
      }
      Number(spec_.first, digit, state, layout_.Sign(gap, digit));
    }
  }

 private:
  // The walk's state after a number; the key bits travel beside it.
  struct State {
    Fraction sum{0, 1};   // the terms before the current one
    Fraction term{0, 1};  // the current term, signed
    Fraction groupSum{0, 1};
    Fraction groupTerm{0, 1};
    Fraction factor{1, 1};    // of the continued term, once closed
    int groupFirst = -1;      // the open group's first number
    unsigned groupDigit = 0;  // the sign before the open group
    int pairs = 0;
    bool leading = false;  // the first term is the one the part continues

#ifdef __EMSCRIPTEN__
    // WebAssembly copies a struct this large by a call to memcpy, a tenth
    // of a walk's time; member by member, the copies stay inline. Natively
    // the implicit copy is the faster one.
    State() = default;
    State(const State& o)
        : sum(o.sum),
          term(o.term),
          groupSum(o.groupSum),
          groupTerm(o.groupTerm),
          factor(o.factor),
          groupFirst(o.groupFirst),
          groupDigit(o.groupDigit),
          pairs(o.pairs),
          leading(o.leading) {}
    State& operator=(const State&) = default;
#endif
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
  void Number(int k, unsigned digit, const State& before, std::uint64_t order) {
    const bool mayOpen = before.groupFirst < 0 && before.pairs < spec_.mostPairs && k < spec_.last;
    const bool mayMark = k < row_.maskBits();
    for (int opens = 0; opens < (mayOpen ? 2 : 1); ++opens) {
      for (int marked = 0; marked < (mayMark ? 2 : 1); ++marked) {
        State s = before;
        const Fraction atom{marked != 0 ? row_.Factorial(k) : row_.Number(k), 1};
        const std::uint64_t marks = marked != 0 ? order | layout_.Marked(k) : order;
        if (opens != 0) {
          s.groupFirst = k;
          s.groupDigit = digit;
          ++s.pairs;
          s.groupSum = {0, 1};
          s.groupTerm = atom;
        } else if (s.groupFirst >= 0) {
          Apply(digit, atom, s.groupSum, s.groupTerm);
        } else {
          ApplyOutside(digit, atom, s);
        }
        AfterNumber(k, opens != 0, s, marks);
      }
    }
  }

  // Whether a group closes after number k, then the gap after it.
  void AfterNumber(int k, bool opened, State& s, std::uint64_t order) {
    const bool mayClose = s.groupFirst >= 0 && s.groupFirst < k;
    if (mayClose) {
      // Closed here, on a copy: the state goes on open below.
      State closed = s;
      const Fraction group = Plus(closed.groupSum, closed.groupTerm);
      if (closed.groupDigit != 3 || group.num != 0) {  // else a zero divisor
        ApplyOutside(closed.groupDigit, group, closed);
        closed.groupFirst = -1;
        Gap(k, closed, order);
      }
      if (k == spec_.last) return;  // a group ends in its segment
      Gap(k, s, order | layout_.Unbracketed(k));
      return;
    }
    Gap(k, s, opened ? order : order | layout_.Unbracketed(k));
  }

  // The part ends after number k, or the gap after it takes its sign.
  void Gap(int k, const State& t, std::uint64_t order) {
    if (k == spec_.last) {
      if (t.leading) {
        sink_(Part{{0, 1}, {0, 1}, t.term, true, order, t.pairs});
      } else {
        sink_(Part{t.sum, t.term, t.factor, false, order, t.pairs});
      }
      return;
    }
    const bool outside = t.groupFirst < 0;
    if (outside && (spec_.grouped >> k & 1) != 0) return;
    const bool noCut = outside && (spec_.noCut >> k & 1) != 0;
    for (unsigned digit = noCut ? 2 : 0; digit < 4; ++digit) {
      if ((spec_.signs[k] >> digit & 1) == 0) continue;
      Number(k + 1, digit, t, order | layout_.Sign(k, digit));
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
