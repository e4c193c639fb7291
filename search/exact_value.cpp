#include "search/exact_value.hpp"

#include <gmpxx.h>

namespace morvane {
namespace {

// Recursive descent with the usual precedence: * and / before + and -, left to
// right, brackets first.
class ExactParser {
 public:
  explicit ExactParser(const char* text) : at_(text) {}

  std::optional<mpq_class> Parse() {
    mpq_class value = Expression();
    SkipBlanks();
    if (failed_ || *at_ != '\0') return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (*at_ == ' ') ++at_;
  }

  mpq_class Expression() {
    mpq_class value = Term();
    for (;;) {
      SkipBlanks();
      const char sign = *at_;
      if (failed_ || (sign != '+' && sign != '-')) return value;
      ++at_;
      if (sign == '+') {
        value += Term();
      } else {
        value -= Term();
      }
    }
  }

  mpq_class Term() {
    mpq_class value = Factor();
    for (;;) {
      SkipBlanks();
      const char sign = *at_;
      if (failed_ || (sign != '*' && sign != '/')) return value;
      ++at_;
      const mpq_class right = Factor();
      if (sign == '*') {
        value *= right;
      } else if (right == 0) {
        failed_ = true;
      } else {
        value /= right;
      }
    }
  }

  mpq_class Factor() {
    SkipBlanks();
    if (*at_ == '(') {
      ++at_;
      mpq_class value = Expression();
      SkipBlanks();
      if (*at_ != ')')
        failed_ = true;
      else
        ++at_;
      return value;
    }
    if (*at_ < '0' || *at_ > '9') {
      failed_ = true;
      return 0;
    }
    mpz_class number;
    while (*at_ >= '0' && *at_ <= '9') {
      number = number * 10 + static_cast<unsigned long>(*at_ - '0');
      ++at_;
    }
    return mpq_class(number);
  }

  const char* at_;
  bool failed_ = false;
};

}  // namespace

std::optional<std::int32_t> ExactWholeValue(const char* text) {
  const std::optional<mpq_class> value = ExactParser(text).Parse();
  if (!value || value->get_den() != 1 || !mpz_fits_sint_p(value->get_num_mpz_t())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value->get_num().get_si());
}

}  // namespace morvane
