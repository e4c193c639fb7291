// SPDX-License-Identifier: MIT
#pragma once

// Exact rational arithmetic behind the candidate checks: 64-bit fractions
// that report overflow, and big fractions that cannot overflow
// (search/big_arithmetic.hpp).
#include "search/big_arithmetic.hpp"

#include <cstdint>
#include <numeric>
#include <optional>

namespace morvane {

// Fractions of 64-bit integers in lowest terms: exact until a step overflows,
// which almost no candidate does. Portable checked arithmetic is left to the
// big fractions.
#if defined(__GNUC__) || defined(__clang__)
struct SmallFraction {
  // Carries the sign of the whole fraction, since the denominator stays positive.
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;  // positive
};

// Exact arithmetic on 64-bit fractions. Once a step overflows, overflowed_ stays set for the life
// of the object and the values returned afterwards mean nothing, so a caller must check
// overflowed() before using a result. ExactParser stops at the flag, and WholeValueOf then starts
// again with BigArithmetic.
class SmallArithmetic {
 public:
  using Value = SmallFraction;

  bool overflowed() const { return overflowed_; }

  Value FromDigit(const Value& value, int digit) {
    Value result;
    // Appends one decimal digit: 12 followed by 3 gives 12 * 10 + 3 = 123. The denominator keeps
    // its default of 1.
    if (__builtin_mul_overflow(value.numerator, 10, &result.numerator) ||
        __builtin_add_overflow(result.numerator, digit, &result.numerator)) {
      overflowed_ = true;
    }
    return Checked(result);
  }
  static Value FromInteger(std::int64_t n) { return {n, 1}; }
  bool IsZero(const Value& value) const { return value.numerator == 0; }

  Value Add(const Value& a, const Value& b) { return Sum(a, b, 1); }
  Value Subtract(const Value& a, const Value& b) { return Sum(a, b, -1); }

  Value Multiply(const Value& a, const Value& b) {
    // Cancelling crosswise before multiplying keeps the products small and leaves the result in
    // lowest terms without another gcd. For 4/9 * 3/8, g1 = 4 and g2 = 3, which gives (1 * 1) / (3
    // * 2) = 1/6.
    const std::int64_t g1 = std::gcd(a.numerator, b.denominator);
    const std::int64_t g2 = std::gcd(b.numerator, a.denominator);
    Value result;
    if (__builtin_mul_overflow(a.numerator / (g1 ? g1 : 1), b.numerator / (g2 ? g2 : 1),
                               &result.numerator) ||
        __builtin_mul_overflow(a.denominator / (g2 ? g2 : 1), b.denominator / (g1 ? g1 : 1),
                               &result.denominator)) {
      overflowed_ = true;
      return {};
    }
    return Checked(result);
  }

  // b is not zero.
  Value Divide(const Value& a, const Value& b) {
    // Swapping the parts moves a negative sign into the denominator, so both are negated: dividing
    // by -3/4 multiplies by -4/3.
    Value inverse{b.denominator, b.numerator};
    if (inverse.denominator < 0) {
      if (__builtin_mul_overflow(inverse.numerator, -1, &inverse.numerator) ||
          __builtin_mul_overflow(inverse.denominator, -1, &inverse.denominator)) {
        overflowed_ = true;
        return {};
      }
    }
    return Multiply(a, inverse);
  }

  static std::optional<std::int64_t> WholeValue(const Value& value) {
    // Relies on lowest terms: a whole number has the denominator 1 only because each operation
    // reduces its result.
    if (value.denominator != 1) return std::nullopt;
    return value.numerator;
  }

 private:
  Value Sum(const Value& a, const Value& b, int sign) {
    // Scales to the least common denominator: for 1/6 + 1/4, g = 2, so left = 2, right = 3 and the
    // sum is 5/12.
    const std::int64_t g = std::gcd(a.denominator, b.denominator);
    std::int64_t left, right, numerator, denominator;
    if (__builtin_mul_overflow(a.numerator, b.denominator / g, &left) ||
        __builtin_mul_overflow(b.numerator, a.denominator / g, &right) ||
        (sign > 0 ? __builtin_add_overflow(left, right, &numerator)
                  : __builtin_sub_overflow(left, right, &numerator)) ||
        __builtin_mul_overflow(a.denominator / g, b.denominator, &denominator)) {
      overflowed_ = true;
      return {};
    }
    if (numerator == INT64_MIN) {  // std::gcd would negate it
      overflowed_ = true;
      return {};
    }
    // The sum may still reduce: 1/6 + 1/3 comes to 3/6, hence 1/2. A zero numerator makes the gcd
    // the denominator itself, so zero always becomes 0/1.
    const std::int64_t reduce = std::gcd(numerator, denominator);
    return Checked({numerator / reduce, denominator / reduce});
  }

  // Keeps every value clear of INT64_MIN, whose magnitude has no 64-bit form.
  Value Checked(const Value& value) {
    if (value.numerator == INT64_MIN || value.denominator == INT64_MIN) overflowed_ = true;
    return value;
  }

  bool overflowed_ = false;
};
#endif

}  // namespace morvane
