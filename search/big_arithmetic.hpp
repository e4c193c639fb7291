// SPDX-License-Identifier: MIT
#pragma once

// Fractions that cannot overflow, where 64-bit ones did: GMP's, or
// Boost.Multiprecision's header-only rational where GMP is not at hand (the
// build option MORVANE_BIG_NUMBERS). Nothing else names either library.
#if MORVANE_BOOST_BIG_NUMBERS
#include <boost/multiprecision/cpp_int.hpp>
#else
#include <gmpxx.h>
#endif

#include <cstdint>
#include <optional>

namespace morvane {

class BigArithmetic {
 public:
#if MORVANE_BOOST_BIG_NUMBERS
  using Value = boost::multiprecision::cpp_rational;
#else
  using Value = mpq_class;
#endif

  static bool overflowed() { return false; }

  static Value FromDigit(const Value& value, int digit) {
    return Value(value * 10 + static_cast<unsigned long>(digit));
  }
  // Numbers of a row stay far inside 32 bits, the narrowest long.
  static Value FromInteger(std::int64_t n) { return Value(static_cast<long>(n)); }
  static bool IsZero(const Value& value) { return value == 0; }
  static Value Add(const Value& a, const Value& b) { return Value(a + b); }
  static Value Subtract(const Value& a, const Value& b) { return Value(a - b); }
  static Value Multiply(const Value& a, const Value& b) { return Value(a * b); }
  static Value Divide(const Value& a, const Value& b) { return Value(a / b); }

  static std::optional<std::int64_t> WholeValue(const Value& value);
};

#if MORVANE_BOOST_BIG_NUMBERS
inline std::optional<std::int64_t> BigArithmetic::WholeValue(const Value& value) {
  if (denominator(value) != 1) return std::nullopt;
  const auto& whole = numerator(value);
  if (whole < INT64_MIN || whole > INT64_MAX) return std::nullopt;
  return whole.convert_to<std::int64_t>();
}
#else
inline std::optional<std::int64_t> BigArithmetic::WholeValue(const Value& value) {
  if (value.get_den() != 1) return std::nullopt;
  const mpz_class& whole = value.get_num();
  if (mpz_sizeinbase(whole.get_mpz_t(), 2) > 63) {
    if (whole == mpz_class("-9223372036854775808")) return INT64_MIN;
    return std::nullopt;
  }
  // In 32-bit halves: a long has 32 bits on some systems.
  const mpz_class magnitude = abs(whole);
  const std::uint64_t high = mpz_class(magnitude >> 32).get_ui();
  const std::uint64_t low = mpz_class(magnitude - (mpz_class(high) << 32)).get_ui();
  const auto result = static_cast<std::int64_t>((high << 32) | low);
  return whole < 0 ? -result : result;
}
#endif

}  // namespace morvane
