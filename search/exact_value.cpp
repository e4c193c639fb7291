#include "search/exact_value.hpp"

#include <gmpxx.h>

#include <cstdint>
#include <numeric>

namespace morvane {
namespace {

// Fractions of 64-bit integers in lowest terms: exact until a step overflows,
// which almost no candidate does. Portable checked arithmetic is left to GMP.
#if defined(__GNUC__) || defined(__clang__)
struct SmallFraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;  // positive
};

class SmallArithmetic {
 public:
  using Value = SmallFraction;

  bool overflowed() const { return overflowed_; }

  Value FromDigit(const Value& value, int digit) {
    Value result;
    if (__builtin_mul_overflow(value.numerator, 10, &result.numerator) ||
        __builtin_add_overflow(result.numerator, digit, &result.numerator)) {
      overflowed_ = true;
    }
    return Checked(result);
  }
  bool IsZero(const Value& value) const { return value.numerator == 0; }

  Value Add(const Value& a, const Value& b) { return Sum(a, b, 1); }
  Value Subtract(const Value& a, const Value& b) { return Sum(a, b, -1); }

  Value Multiply(const Value& a, const Value& b) {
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
    if (value.denominator != 1) return std::nullopt;
    return value.numerator;
  }

 private:
  Value Sum(const Value& a, const Value& b, int sign) {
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

constexpr const char* kInt64MinText = "-9223372036854775808";

class BigArithmetic {
 public:
  using Value = mpq_class;

  static bool overflowed() { return false; }

  static Value FromDigit(const Value& value, int digit) {
    return Value(value * 10 + static_cast<unsigned long>(digit));
  }
  static bool IsZero(const Value& value) { return value == 0; }
  static Value Add(const Value& a, const Value& b) { return a + b; }
  static Value Subtract(const Value& a, const Value& b) { return a - b; }
  static Value Multiply(const Value& a, const Value& b) { return a * b; }
  static Value Divide(const Value& a, const Value& b) { return a / b; }

  static std::optional<std::int64_t> WholeValue(const Value& value) {
    if (value.get_den() != 1) return std::nullopt;
    return ToInt64(value.get_num());
  }

 private:
  // In 32-bit halves: a long has 32 bits on some systems.
  static std::optional<std::int64_t> ToInt64(const mpz_class& number) {
    if (mpz_sizeinbase(number.get_mpz_t(), 2) > 63) {
      if (number == mpz_class(kInt64MinText)) return INT64_MIN;
      return std::nullopt;
    }
    const mpz_class magnitude = abs(number);
    const std::uint64_t high = mpz_class(magnitude >> 32).get_ui();
    const std::uint64_t low = mpz_class(magnitude - (mpz_class(high) << 32)).get_ui();
    const auto value = static_cast<std::int64_t>((high << 32) | low);
    return number < 0 ? -value : value;
  }
};

// Recursive descent with the usual precedence: * and / before + and -, left to
// right, brackets first.
template <class Arithmetic>
class ExactParser {
 public:
  using Value = typename Arithmetic::Value;

  explicit ExactParser(const char* text) : at_(text) {}

  // Nothing for a malformed text or a zero divisor.
  std::optional<Value> Parse() {
    Value value = Expression();
    SkipBlanks();
    if (failed_ || *at_ != '\0') return std::nullopt;
    return value;
  }

  bool overflowed() const { return arithmetic_.overflowed(); }

 private:
  void SkipBlanks() {
    while (*at_ == ' ') ++at_;
  }

  bool Stop() const { return failed_ || arithmetic_.overflowed(); }

  Value Expression() {
    Value value = Term();
    for (;;) {
      SkipBlanks();
      const char sign = *at_;
      if (Stop() || (sign != '+' && sign != '-')) return value;
      ++at_;
      const Value right = Term();
      value = sign == '+' ? arithmetic_.Add(value, right) : arithmetic_.Subtract(value, right);
    }
  }

  Value Term() {
    Value value = Factor();
    for (;;) {
      SkipBlanks();
      const char sign = *at_;
      if (Stop() || (sign != '*' && sign != '/')) return value;
      ++at_;
      const Value right = Factor();
      if (sign == '*') {
        value = arithmetic_.Multiply(value, right);
      } else if (arithmetic_.IsZero(right)) {
        failed_ = true;
      } else {
        value = arithmetic_.Divide(value, right);
      }
    }
  }

  Value Factor() {
    SkipBlanks();
    if (*at_ == '(') {
      ++at_;
      Value value = Expression();
      SkipBlanks();
      if (*at_ == ')') {
        ++at_;
      } else {
        failed_ = true;
      }
      return value;
    }
    Value number{};
    if (*at_ < '0' || *at_ > '9') failed_ = true;
    while (*at_ >= '0' && *at_ <= '9') {
      number = arithmetic_.FromDigit(number, *at_ - '0');
      ++at_;
    }
    return number;
  }

  const char* at_;
  bool failed_ = false;
  Arithmetic arithmetic_;
};

template <class Arithmetic>
std::optional<std::int64_t> WholeValueOf(const std::optional<typename Arithmetic::Value>& value) {
  if (!value) return std::nullopt;
  return Arithmetic::WholeValue(*value);
}

}  // namespace

std::optional<std::int64_t> ExactWholeValue(const char* text) {
#if defined(__GNUC__) || defined(__clang__)
  ExactParser<SmallArithmetic> small(text);
  const std::optional<SmallFraction> value = small.Parse();
  if (!small.overflowed()) return WholeValueOf<SmallArithmetic>(value);
#endif
  ExactParser<BigArithmetic> big(text);
  return WholeValueOf<BigArithmetic>(big.Parse());
}

}  // namespace morvane
