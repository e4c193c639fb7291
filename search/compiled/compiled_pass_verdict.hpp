// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the verdict on a
// candidate that passed the screen. The nearest whole number n is the exact
// value when (|v - n| + e) * D < 1/2, D the bound on the exact value's
// denominator: another value p/q, q <= D, lies at least 1/q away. Anything
// else is left to exact arithmetic.
#pragma once

#include "search/compiled/compiled_pass_bounds.hpp"
#include "search/compiled/compiled_pass_tables.hpp"
#include "search/compiled/compiled_pass_terms.hpp"
#include "search/run_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvane::MORVANE_KERNEL {
namespace {

// What the terms' entries of one mask say beyond its value and bound.
struct MaskFacts {
  Status status = kKnown;  // the worst of the terms'
  double denominator = 1;  // a bound on the exact value's denominator
};

inline MaskFacts FactsOf(const Terms& terms, const MaskTables& tables, std::uint32_t m) {
  MaskFacts facts;
  for (int t = 0; t < terms.count; ++t) {
    const Term& term = terms.list[t];
    const std::uint32_t s = (m >> term.shift) & ((1u << term.table.bits) - 1);
    const Bounded b = terms.Entry(tables, term, s);
    facts.status = std::max(facts.status, b.status);
    facts.denominator *= b.denominator;
  }
  return facts;
}

// A bound on the denominator of every mask's value, for a placement whose
// divisors are all known not to be zero: each term's largest (a product's,
// its factors' largest multiplied), multiplied and widened. Infinity for any
// other placement.
inline double DenominatorOfAll(const Terms& terms, const MaskTables& tables) {
  double denominator = 1;
  for (int t = 0; t < terms.count; ++t) {
    const Term& term = terms.list[t];
    if (term.factors == 0) {
      denominator *= tables.LargestDenominator(term.table);
      continue;
    }
    for (int f = term.firstFactor; f < term.firstFactor + term.factors; ++f) {
      denominator *= tables.LargestDenominator(terms.factors[f]);
    }
  }
  return denominator * kWiden;
}

struct Verdict {
  enum Kind { kNoHit, kWhole, kExact };  // kExact: only exact arithmetic can tell
  Kind kind = kNoHit;
  std::int64_t whole = 0;  // the exact value, for kWhole
};

// The verdict on a candidate of value `value` within `bound` (NaN for a
// divisor that is, or may be, zero), whose hits lie in `range`.
// ofAll() gives the bound on the denominator of every mask of the placement,
// which mostly settles a hit at once; else facts() gives the candidate's
// MaskFacts. Each is called only when the value alone cannot say no.
template <class OfAll, class Facts>
Verdict Judge(double value, double bound, const ValueRange& range, OfAll ofAll, Facts facts) {
  const double nearest = std::nearbyint(value);
  const double distance = std::fabs(value - nearest);
  if (distance > bound) return {};  // no whole number within reach (NaN goes on)
  const bool small = bound < 0.25 && std::fabs(nearest) < 0x1p62;
  if (small && !range.Contains(static_cast<std::int64_t>(nearest))) return {};
  if (small && (distance + bound) * ofAll() < 0.5) {
    return {Verdict::kWhole, static_cast<std::int64_t>(nearest)};
  }
  const MaskFacts known = facts();
  if (known.status == kZeroDivisor) return {};  // never a hit
  if (known.status == kKnown && small && (distance + bound) * known.denominator < 0.5) {
    return {Verdict::kWhole, static_cast<std::int64_t>(nearest)};
  }
  return {Verdict::kExact};
}

// The same without a bound for the whole placement.
template <class Facts>
Verdict Judge(double value, double bound, const ValueRange& range, Facts facts) {
  return Judge(
      value, bound, range, [] { return INFINITY; }, facts);
}

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
