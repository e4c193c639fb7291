// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the value and
// error bound of every mask of one placement, summed from its terms' tables
// in loops that vectorise, and the screen over them. Ascending masks are the
// lexicographic order over the terms' sub-masks, the first term's the
// highest bits.
#pragma once

#include "search/compiled/compiled_pass_bounds.hpp"
#include "search/compiled/compiled_pass_tables.hpp"
#include "search/compiled/compiled_pass_terms.hpp"
#include "search/run_settings.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace morvane::MORVANE_KERNEL {
namespace {

inline constexpr int kMostMasks = 256;  // 2^8 factorial marks on the row 10..1

// Summing up to 16 values one after another errs by less than this times the
// sum of their magnitudes.
inline constexpr double kSumErrorFactor = 0x1p-49;

// The inner loops of the sums over masks, written so that they vectorise:
// values and bounds side by side in one loop.
inline void AddTo(const double* __restrict values, const double* __restrict bounds,
                  double* __restrict toValues, double* __restrict toBounds, int count,
                  double addValue, double addBound) {
  for (int i = 0; i < count; ++i) {
    toValues[i] = values[i] + addValue;
    toBounds[i] = bounds[i] + addBound;
  }
}
inline void AddInPlace(double* __restrict values, double* __restrict bounds, int count,
                       double addValue, double addBound) {
  for (int i = 0; i < count; ++i) {
    values[i] += addValue;
    bounds[i] += addBound;
  }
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

  // Bit i set for each of the first `count` (at most 64) candidates that
  // passes. With AVX2 four at a time, each comparison as Passes makes it
  // (ordered: false for a NaN), and unrolled in full for 64, the count of
  // most placements; else one by one.
  std::uint64_t PassingBits(const double* values, const double* bounds, int count) const {
    std::uint64_t failed = 0;
    int i = 0;
#if defined(__AVX2__)
    const Wide wide(*this);
    if (count == 64) {
#pragma GCC unroll 16
      for (; i < 64; i += 4) failed |= wide.FailingFour(values + i, bounds + i) << i;
      return ~failed;
    }
    for (; i + 4 <= count; i += 4) failed |= wide.FailingFour(values + i, bounds + i) << i;
#endif
    for (; i < count; ++i) failed |= std::uint64_t{!Passes(values[i], bounds[i])} << i;
    return ~failed & (count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1);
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
#if defined(__AVX2__)
  // The screen's bounds in every lane.
  struct Wide {
    explicit Wide(const Screen& screen)
        : low(_mm256_set1_pd(screen.low_)), high(_mm256_set1_pd(screen.high_)) {}

    // Bit j set for candidate j of the four that fails.
    std::uint64_t FailingFour(const double* values, const double* bounds) const {
      const __m256d value = _mm256_loadu_pd(values);
      const __m256d bound = _mm256_loadu_pd(bounds);
      const __m256d nearest = _mm256_round_pd(value, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
      const __m256d distance = _mm256_and_pd(_mm256_sub_pd(value, nearest), magnitude);
      const __m256d fails =
          _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(_mm256_add_pd(value, bound), low, _CMP_LT_OQ),
                                    _mm256_cmp_pd(_mm256_sub_pd(value, bound), high, _CMP_GT_OQ)),
                       _mm256_cmp_pd(distance, bound, _CMP_GT_OQ));
      return static_cast<std::uint64_t>(_mm256_movemask_pd(fails));
    }

    __m256d low;
    __m256d high;
    __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFF'FFFF'FFFF'FFFF));
  };
#endif

  double low_;
  double high_;
};

class MaskSums {
 public:
  // The candidate's value and error bound for every mask, in mask order; NaN
  // where a divisor is, or may be, zero. Returns the number of masks.
  int Sum(const Terms& terms, const MaskTables& tables) {
    // Terms that no mark touches are one constant for every mask: it starts the sum.
    double value = 0;
    double bound = 0;
    for (int t = 0; t < terms.count; ++t) {
      const Term& term = terms.list[t];
      if (term.table.bits != 0) continue;
      TermEntries(terms, tables, term);
      value += termValues_[0];
      bound += termBounds_[0];
    }
    // From the last term to the first: each one's sub-mask is the next higher
    // bits, so its entries repeat the sum so far, each with its own value added.
    int size = 1;
    values_[0] = value;
    bounds_[0] = bound;
    for (int t = terms.count - 1; t >= 0; --t) {
      const Term& term = terms.list[t];
      if (term.table.bits == 0) continue;
      const int entries = TermEntries(terms, tables, term);
      if (size == 1) {  // the first term: its entries plus the constant
        AddTo(termValues_.data(), termBounds_.data(), values_.data(), bounds_.data(), entries,
              value, bound);
        size = entries;
        continue;
      }
      for (int s = entries - 1; s >= 1; --s) {
        AddTo(values_.data(), bounds_.data(), values_.data() + s * size, bounds_.data() + s * size,
              size, termValues_[s], termBounds_[s]);
      }
      // Last: it overwrites the sum so far.
      AddInPlace(values_.data(), bounds_.data(), size, termValues_[0], termBounds_[0]);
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
    const Screen local = screen;  // apart from anything visit might alias
    for (int first = 0; first < size_; first += 64) {
      // For most placements no mask passes: one word says so.
      std::uint64_t passed =
          local.PassingBits(&values_[first], &bounds_[first], std::min(size_ - first, 64));
      for (; passed != 0; passed &= passed - 1) {
        visit(static_cast<std::uint32_t>(first + std::countr_zero(passed)));
      }
    }
  }

 private:
  // The product of the entries so far (count of them) with a factor's
  // entries, each pair as Multiply makes it, the factor's the lower bits.
  static int Times(const double* __restrict values, const double* __restrict errors, int count,
                   const double* __restrict factorValues, const double* __restrict factorErrors,
                   int factorCount, double* __restrict productValues,
                   double* __restrict productErrors) {
    for (int i = 0; i < count; ++i) {
      const double a = values[i];
      const double aError = errors[i];
      double* const toValues = productValues + i * factorCount;
      double* const toErrors = productErrors + i * factorCount;
      for (int j = 0; j < factorCount; ++j) {
        const RoundedProduct p = ProductOf(a, aError, factorValues[j], factorErrors[j]);
        toValues[j] = p.value;
        toErrors[j] = p.error;
      }
    }
    return count * factorCount;
  }

  // A term's signed value and its share of the sum's error bound for each of
  // its entries, in termValues_ and termBounds_; NaN where a divisor is, or
  // may be, zero. Returns the count of entries.
  int TermEntries(const Terms& terms, const MaskTables& tables, const Term& term) {
    const Table* const factor = term.factors == 0 ? &term.table : &terms.factors[term.firstFactor];
    const double* values = tables.Values(factor[0]);
    const double* errors = tables.Errors(factor[0]);
    int count = 1 << factor[0].bits;
    for (int f = 1; f < term.factors; ++f) {
      double* const productValues = scratchValues_[f % 2].data();
      double* const productErrors = scratchErrors_[f % 2].data();
      count = Times(values, errors, count, tables.Values(factor[f]), tables.Errors(factor[f]),
                    1 << factor[f].bits, productValues, productErrors);
      values = productValues;
      errors = productErrors;
    }
    const double sign = term.negative ? -1.0 : 1.0;
    for (int s = 0; s < count; ++s) {
      termValues_[s] = sign * values[s];
      termBounds_[s] = (errors[s] + kSumErrorFactor * std::fabs(values[s])) * kWiden;
    }
    return count;
  }

  int size_ = 0;
  // Written before they are read: no need to clear them for each pass.
  alignas(64) std::array<double, kMostMasks> values_;
  alignas(64) std::array<double, kMostMasks> bounds_;
  alignas(64) std::array<double, kMostMasks> termValues_;
  alignas(64) std::array<double, kMostMasks> termBounds_;
  alignas(64) std::array<std::array<double, kMostMasks>, 2> scratchValues_;
  alignas(64) std::array<std::array<double, kMostMasks>, 2> scratchErrors_;
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
