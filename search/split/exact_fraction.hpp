// SPDX-License-Identifier: MIT
#pragma once

// Exact fractions of 128-bit integers, for the parts of arrangements. They
// are kept unreduced while a part is built: its value stays exact as long as
// no product overflows, and RowShape proves that none does for its row (no
// big numbers, no check per step). A part is reduced once, when it is complete.

#include <bit>
#include <cstdint>
#include <optional>

namespace morvane {

using Int128 = __int128;
using UInt128 = unsigned __int128;

struct Fraction {
  Int128 num = 0;
  Int128 den = 1;  // positive
};

inline Fraction Times(const Fraction& a, const Fraction& b) {
  return {a.num * b.num, a.den * b.den};
}

// b is not zero.
inline Fraction Over(const Fraction& a, const Fraction& b) {
  return b.num < 0 ? Fraction{-a.num * b.den, a.den * -b.num}
                   : Fraction{a.num * b.den, a.den * b.num};
}

inline Fraction Plus(const Fraction& a, const Fraction& b) {
  if (a.den == b.den) return {a.num + b.num, a.den};
  return {a.num * b.den + b.num * a.den, a.den * b.den};
}

inline Fraction Negated(const Fraction& a) { return {-a.num, a.den}; }

inline UInt128 Magnitude(Int128 x) {
  return x < 0 ? -static_cast<UInt128>(x) : static_cast<UInt128>(x);
}

// Binary greatest common divisor; gcd(0, b) = b.
inline UInt128 Gcd(UInt128 a, UInt128 b) {
  if (a == 0) return b;
  if (b == 0) return a;
  if ((a >> 64) == 0 && (b >> 64) == 0) {
    std::uint64_t x = static_cast<std::uint64_t>(a);
    std::uint64_t y = static_cast<std::uint64_t>(b);
    const int shift = std::countr_zero(x | y);
    x >>= std::countr_zero(x);
    do {
      y >>= std::countr_zero(y);
      if (x > y) std::swap(x, y);
      y -= x;
    } while (y != 0);
    return static_cast<UInt128>(x << shift);
  }
  const auto zeros = [](UInt128 v) {
    const auto low = static_cast<std::uint64_t>(v);
    return low != 0 ? std::countr_zero(low)
                    : 64 + std::countr_zero(static_cast<std::uint64_t>(v >> 64));
  };
  const int shift = zeros(a | b);
  a >>= zeros(a);
  do {
    b >>= zeros(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

inline Fraction Reduced(const Fraction& f) {
  if (f.den == 1) return f;
  const auto g = static_cast<Int128>(Gcd(Magnitude(f.num), static_cast<UInt128>(f.den)));
  return {f.num / g, f.den / g};
}

// a / b in lowest terms, for a and b in lowest terms and b not zero; nothing
// when it does not fit 128 bits.
inline std::optional<Fraction> Quotient(const Fraction& a, const Fraction& b) {
  if (a.num == 0) return Fraction{0, 1};
  const auto g1 = static_cast<Int128>(Gcd(Magnitude(a.num), Magnitude(b.num)));
  const auto g2 =
      static_cast<Int128>(Gcd(static_cast<UInt128>(a.den), static_cast<UInt128>(b.den)));
  Int128 num = 0;
  Int128 den = 0;
  if (__builtin_mul_overflow(a.num / g1, b.den / g2, &num) ||
      __builtin_mul_overflow(a.den / g2, b.num / g1, &den)) {
    return std::nullopt;
  }
  if (den < 0) return Fraction{-num, -den};
  return Fraction{num, den};
}

// a - b in lowest terms, for a and b in lowest terms; nothing when it does
// not fit 128 bits.
inline std::optional<Fraction> Difference(const Fraction& a, const Fraction& b) {
  const auto g = static_cast<Int128>(Gcd(static_cast<UInt128>(a.den), static_cast<UInt128>(b.den)));
  Int128 left = 0;
  Int128 right = 0;
  Int128 num = 0;
  Int128 den = 0;
  if (__builtin_mul_overflow(a.num, b.den / g, &left) ||
      __builtin_mul_overflow(b.num, a.den / g, &right) ||
      __builtin_sub_overflow(left, right, &num) || __builtin_mul_overflow(a.den / g, b.den, &den)) {
    return std::nullopt;
  }
  return Reduced({num, den});
}

// Within a relative 2^-51 of the value: each of the two conversions and the
// quotient rounds once.
inline double ToDouble(const Fraction& f) {
  const auto fits = [](Int128 x) { return static_cast<Int128>(static_cast<std::int64_t>(x)) == x; };
  if (fits(f.num) && fits(f.den)) {
    return static_cast<double>(static_cast<std::int64_t>(f.num)) /
           static_cast<double>(static_cast<std::int64_t>(f.den));
  }
  return static_cast<double>(f.num) / static_cast<double>(f.den);
}

// A value split as floor + remainder / denominator, in lowest terms: two
// values sum to a whole number exactly when their denominators are equal and
// their remainders add up to 0 or to the denominator.
struct SplitValue {
  UInt128 den = 1;
  UInt128 rem = 0;  // 0 <= rem < den
  Int128 floor = 0;
};

inline SplitValue Split(const Fraction& f) {
  if (f.den == 1) return {1, 0, f.num};
  const UInt128 g = Gcd(Magnitude(f.num), static_cast<UInt128>(f.den));
  const Int128 num = f.num / static_cast<Int128>(g);
  const Int128 den = f.den / static_cast<Int128>(g);
  if (den == 1) return {1, 0, num};
  Int128 floor = num / den;
  Int128 rem = num - floor * den;
  if (rem < 0) {
    floor -= 1;
    rem += den;
  }
  return {static_cast<UInt128>(den), static_cast<UInt128>(rem), floor};
}

// n - v as a double, within a relative 2^-51 or so: exactly 0 when n = v.
inline double WholeMinus(std::int64_t n, const SplitValue& v) {
  const Int128 whole = Int128{n} - v.floor;
  if (v.rem == 0) return static_cast<double>(whole);
  Int128 num = 0;
  if (!__builtin_mul_overflow(whole, static_cast<Int128>(v.den), &num) &&
      !__builtin_sub_overflow(num, static_cast<Int128>(v.rem), &num)) {
    return static_cast<double>(num) / static_cast<double>(v.den);
  }
  // |whole| is then far above 1: no cancellation.
  return static_cast<double>(whole) - static_cast<double>(v.rem) / static_cast<double>(v.den);
}

}  // namespace morvane
