// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the value and
// error bound of every mask of one placement, summed from its terms' tables
// in loops that vectorise, and the screen over them. Ascending masks are the
// lexicographic order over the terms' sub-masks, the first term's the
// highest bits.
#pragma once

#include "search/compiled_pass_bounds.hpp"
#include "search/compiled_pass_tables.hpp"
#include "search/compiled_pass_terms.hpp"
#include "search/run_settings.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace morvane::MORVANE_KERNEL {
namespace {

inline constexpr int kMostMasks = 256;  // 2^8 factorial marks on the row 10..1

// Summing up to 16 values one after another errs by less than this times the
// sum of their magnitudes.
inline constexpr double kSumErrorFactor = 0x1p-49;

// The inner loops of the sums over masks, written so that they vectorise.
inline void AddTo(const double* __restrict from, double* __restrict to, int count, double add) {
  for (int i = 0; i < count; ++i) to[i] = from[i] + add;
}
inline void AddInPlace(double* values, int count, double add) {
  for (int i = 0; i < count; ++i) values[i] += add;
}

// The screen: whether a candidate's interval holds a whole number of the
// range. A NaN passes: only exact arithmetic decides it.
class Screen {
 public:
  explicit Screen(const ValueRange& range)
      : low_(DoubleAtOrBelow(range.low)), high_(DoubleAtOrAbove(range.high)) {}

  bool Passes(double value, double bound) const {
    return !((value + bound < low_) | (value - bound > high_) |
             (std::fabs(value - std::nearbyint(value)) > bound));
  }

  // The lowest double at or below a whole number, and the highest at or above.
  static double DoubleAtOrBelow(std::int64_t n) {
    const double d = static_cast<double>(n);
    if (d >= 0x1p63 || static_cast<std::int64_t>(d) > n) return std::nextafter(d, -INFINITY);
    return d;
  }
  static double DoubleAtOrAbove(std::int64_t n) {
    const double d = static_cast<double>(n);
    if (d < 0x1p63 && static_cast<std::int64_t>(d) < n) return std::nextafter(d, INFINITY);
    return d;
  }

 private:
  double low_;
  double high_;
};

class MaskSums {
 public:
  // The candidate's value and error bound for every mask, in mask order; NaN
  // where a divisor is, or may be, zero. Returns the number of masks.
  int Sum(const Terms& terms, const MaskTables& tables) {
    // Terms that no mark touches are one constant for every mask: it starts the sum.
    values_[0] = 0;
    bounds_[0] = 0;
    for (int t = 0; t < terms.count; ++t) {
      const Term& term = terms.list[t];
      if (term.table.bits != 0) continue;
      values_[0] += TermValue(tables, term, 0);
      bounds_[0] += TermBound(tables, term, 0);
    }
    // From the last term to the first: each one's sub-mask is the next higher
    // bits, so its entries repeat the sum so far, each with its own value added.
    int size = 1;
    for (int t = terms.count - 1; t >= 0; --t) {
      const Term& term = terms.list[t];
      if (term.table.bits == 0) continue;
      const int entries = 1 << term.table.bits;
      if (size == 1) {  // the first term: one loop over its entries
        const double value = values_[0];
        const double bound = bounds_[0];
        for (int s = 0; s < entries; ++s) {
          values_[s] = value + TermValue(tables, term, s);
          bounds_[s] = bound + TermBound(tables, term, s);
        }
        size = entries;
        continue;
      }
      for (int s = entries - 1; s >= 1; --s) {
        AddTo(values_.data(), values_.data() + s * size, size, TermValue(tables, term, s));
        AddTo(bounds_.data(), bounds_.data() + s * size, size, TermBound(tables, term, s));
      }
      // Last: it overwrites the sum so far.
      AddInPlace(values_.data(), size, TermValue(tables, term, 0));
      AddInPlace(bounds_.data(), size, TermBound(tables, term, 0));
      size *= entries;
    }
    size_ = size;
    return size;
  }

  int size() const { return size_; }
  double Value(std::uint32_t m) const { return values_[m]; }
  double Bound(std::uint32_t m) const { return bounds_[m]; }

  // Calls visit(m) for every mask m that passes the screen, in ascending order.
  template <class Visit>
  void ForEachPassing(const Screen& screen, Visit visit) const {
    const int size = size_;
    const Screen local = screen;  // apart from anything the bytes below might alias
    const auto passes = [&](int m) { return local.Passes(values_[m], bounds_[m]); };
    // Without a branch first, since for most placements no mask passes.
    int anyPasses = 0;
    for (int m = 0; m < size; ++m) anyPasses |= static_cast<int>(passes(m));
    if (anyPasses == 0) return;

    // Those that pass, as bytes, then visited eight bytes at a time.
    alignas(8) std::array<std::uint8_t, kMostMasks + 8> passed;
    for (int m = 0; m < size; ++m) passed[m] = static_cast<std::uint8_t>(passes(m));
    std::memset(&passed[size], 0, 8);  // the rest of the last eight
    for (int first = 0; first < size; first += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, &passed[first], sizeof eight);
      for (; eight != 0; eight &= eight - 1) {
        visit(static_cast<std::uint32_t>(first + std::countr_zero(eight) / 8));
      }
    }
  }

 private:
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  // A term's signed value and its share of the sum's error bound; NaN where
  // a divisor is, or may be, zero.
  static double TermValue(const MaskTables& tables, const Term& term, int s) {
    const Bounded& b = tables.At(term.table, static_cast<std::uint32_t>(s));
    if (b.status != kKnown) return kNaN;
    return term.negative ? -b.value : b.value;
  }
  static double TermBound(const MaskTables& tables, const Term& term, int s) {
    const Bounded& b = tables.At(term.table, static_cast<std::uint32_t>(s));
    if (b.status != kKnown) return kNaN;
    return (b.error + kSumErrorFactor * std::fabs(b.value)) * kWiden;
  }

  int size_ = 0;
  // Written before they are read: no need to clear them for each pass.
  alignas(64) std::array<double, kMostMasks> values_;
  alignas(64) std::array<double, kMostMasks> bounds_;
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
