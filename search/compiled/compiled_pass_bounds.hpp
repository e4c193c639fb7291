// SPDX-License-Identifier: MIT
// Part of the compiled pass: values with a rigorous bound on their error, and
// the arithmetic of the pass's tables on them. The rounding error of each
// product and quotient is computed exactly, with a fused multiply-add where
// the build has one and by Dekker's product where it has not; that of each
// sum by two-sum.
//
// The parts (compiled_pass_*.hpp) are built once per processor kind, each
// build with its own copy: the including file names the build's namespace
// in MORVANE_KERNEL, and everything in it has internal linkage.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if !defined(MORVANE_KERNEL)
#error "MORVANE_KERNEL names the namespace of this build"
#endif

namespace morvane::MORVANE_KERNEL {
namespace {

// Every bound computed in floating point is widened by this factor: far more
// than the few roundings that computed it.
inline constexpr double kWiden = 1 + 0x1p-44;

enum Status : std::uint8_t { kKnown = 0, kZeroDivisor = 1, kUncertain = 2 };

// A value known to lie within `error` of `value`; the exact value's
// denominator in lowest terms is at most `denominator`.
struct Bounded {
  double value = 0;
  double error = 0;
  double denominator = 1;
  Status status = kKnown;  // anything else: a divisor that is, or may be, zero
};

// a * b - p, exactly, for p the rounded product of a and b.
inline double ProductError(double a, double b, double p) {
#if defined(__FMA__)
  return std::fma(a, b, -p);
#else
  // Dekker's product: exact while no partial product overflows, which no row
  // comes near.
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = kSplit * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// a - q * b, exactly, for q the rounded quotient of a and b.
inline double DivisionRemainder(double a, double b, double q) {
#if defined(__FMA__)
  return std::fma(-q, b, a);
#else
  // q * b lies within a factor two of a, so a - p is exact; the remainder
  // itself is representable, so the last difference is exact too.
  const double p = q * b;
  return (a - p) - ProductError(q, b, p);
#endif
}

// An exact whole value has denominator one, whatever the bound said.
// Branch-free: whether it holds is as unpredictable as the values.
inline Bounded Settled(Bounded x) {
  const bool whole = (x.error == 0) & (x.value == std::nearbyint(x.value));
  x.denominator = whole ? 1.0 : x.denominator;
  return x;
}

// The rounded product of a (within aError) and b (within bError), and the
// bound on its error. A product's value and error depend on nothing else.
struct RoundedProduct {
  double value;
  double error;
};
inline RoundedProduct ProductOf(double a, double aError, double b, double bError) {
  const double product = a * b;
  const double rounding = std::fabs(ProductError(a, b, product));
  return {product,
          (rounding + std::fabs(a) * bError + std::fabs(b) * aError + aError * bError) * kWiden};
}

inline Bounded Multiply(const Bounded& a, const Bounded& b) {
  const RoundedProduct p = ProductOf(a.value, a.error, b.value, b.error);
  return Settled({p.value, p.error, a.denominator * b.denominator, std::max(a.status, b.status)});
}

// b is a number of the row or its factorial: exact, whole and positive.
inline Bounded DivideByNumber(const Bounded& a, const Bounded& b) {
  const double quotient = a.value / b.value;
  const double remainder = DivisionRemainder(a.value, b.value, quotient);
  const double error = (std::fabs(remainder) + a.error) / b.value * kWiden;
  return Settled({quotient, error, a.denominator * b.value, a.status});
}

inline Bounded Add(const Bounded& a, const Bounded& b) {
  const double sum = a.value + b.value;
  const double bPart = sum - a.value;
  const double rounding = (a.value - (sum - bPart)) + (b.value - bPart);  // two-sum
  const double error = (std::fabs(rounding) + a.error + b.error) * kWiden;
  return Settled({sum, error, a.denominator * b.denominator, std::max(a.status, b.status)});
}

inline Bounded Subtract(const Bounded& a, const Bounded& b) {
  return Add(a, {-b.value, b.error, b.denominator, b.status});
}

// 1 / g for a bracket group g.
inline Bounded Reciprocal(const Bounded& g) {
  if (g.status != kKnown) return g;
  if (g.value == 0 && g.error == 0) return {0, 0, 1, kZeroDivisor};
  const double magnitude = std::fabs(g.value);
  if (magnitude <= 2 * g.error) return {0, 0, 1, kUncertain};  // zero may lie within
  const double reciprocal = 1 / g.value;
  const double remainder = DivisionRemainder(1, g.value, reciprocal);
  const double error =
      (std::fabs(remainder) / magnitude + g.error / (magnitude * (magnitude - g.error))) * kWiden;
  // g = p / q in lowest terms: 1 / g has denominator |p| = |g| q.
  const double denominator = (magnitude + g.error) * g.denominator * kWiden;
  return Settled({reciprocal, error, denominator, kKnown});
}

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
