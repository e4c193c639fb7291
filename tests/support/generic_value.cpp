// SPDX-License-Identifier: MIT
#include "tests/support/generic_value.hpp"

#include <array>
#include <random>
#include <stdexcept>
#include <string>

namespace morvane::test_support {
namespace {

// Evaluates arithmetic texts modulo kPrime and uses that to tell whether a pair of brackets
// matters. The Evaluator reads the text once from left to right, Sum calling Term, Term calling
// Factor, and Factor calling Sum again for a bracket, all advancing the same position. The
// caller's atom function supplies the number values, so one parser serves both a text's own value
// and random points. An empty optional carries a zero divisor up to the result, while a malformed
// text throws.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) { return (a + b) % kPrime; }
// Adding kPrime first keeps the unsigned difference from wrapping below zero; both arguments must
// already be reduced. For 2 - 5 this gives kPrime - 3.
std::uint64_t Subtract(std::uint64_t a, std::uint64_t b) { return (a + kPrime - b) % kPrime; }
// The product of two 61-bit values needs up to 122 bits, hence the 128-bit intermediate.
std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % kPrime);
}
// By Fermat: a^(p-2) is the inverse of a nonzero a.
std::uint64_t Inverse(std::uint64_t a) {
  // Square and multiply: a runs through the powers a, a^2, a^4 and so on, and result takes those
  // whose bit is set in the exponent.
  std::uint64_t result = 1;
  for (std::uint64_t exponent = kPrime - 2; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result = Multiply(result, a);
    a = Multiply(a, a);
  }
  return result;
}

// Recursive descent over the text: sum of terms, term of factors.
class Evaluator {
 public:
  Evaluator(std::string_view text, const AtomValue& atom) : text_(text), atom_(atom) {}

  std::optional<std::uint64_t> Run() {
    const std::optional<std::uint64_t> value = Sum();
    Skip();
    if (at_ != text_.size()) Fail();
    return value;
  }

 private:
  [[noreturn]] void Fail() const {
    throw std::invalid_argument("not an arrangement at " + std::to_string(at_) + ": '" +
                                std::string(text_) + "'");
  }
  void Skip() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  char Peek() {
    Skip();
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  std::optional<std::uint64_t> Sum() {
    std::optional<std::uint64_t> value = Term();
    for (char sign = Peek(); sign == '+' || sign == '-'; sign = Peek()) {
      ++at_;
      const std::optional<std::uint64_t> term = Term();
      // Parsing goes on after a zero divisor, so a syntax error further right still throws instead
      // of being hidden by the empty result.
      if (!value || !term) {
        value.reset();
        continue;
      }
      value = sign == '+' ? Add(*value, *term) : Subtract(*value, *term);
    }
    return value;
  }

  std::optional<std::uint64_t> Term() {
    std::optional<std::uint64_t> value = Factor();
    for (char sign = Peek(); sign == '*' || sign == '/'; sign = Peek()) {
      ++at_;
      const std::optional<std::uint64_t> factor = Factor();
      if (!value || !factor || (sign == '/' && *factor == 0)) {
        value.reset();
        continue;
      }
      value = sign == '*' ? Multiply(*value, *factor) : Multiply(*value, Inverse(*factor));
    }
    return value;
  }

  std::optional<std::uint64_t> Factor() {
    if (Peek() == '(') {
      ++at_;
      const std::optional<std::uint64_t> value = Sum();
      if (Peek() != ')') Fail();
      ++at_;
      return value;
    }
    const std::size_t start = at_;
    int number = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      number = number * 10 + (text_[at_++] - '0');
    }
    if (at_ == start) Fail();
    const bool marked = at_ < text_.size() && text_[at_] == '!';
    if (marked) ++at_;
    // The index advances once per number in reading order, brackets or not, which lets a caller
    // give the same values to a text with and without a pair.
    return atom_(atoms_++, number, marked) % kPrime;
  }

  std::string_view text_;
  // Held by reference, so the function must outlive the Evaluator.
  const AtomValue& atom_;
  std::size_t at_ = 0;
  int atoms_ = 0;
};

// The text without the brackets of pair number `pair`.
std::string WithoutPair(std::string_view text, int pair) {
  // Brackets become blanks, which the parser skips: "9-(8-7)" without pair 0 reads as "9- 8-7 ",
  // changing the value from 8 to -6.
  std::string without(text);
  int opened = -1;
  for (std::size_t i = 0; i < without.size(); ++i) {
    if (without[i] == '(' && ++opened == pair) {
      without[i] = ' ';
      without[without.find(')', i)] = ' ';
      return without;
    }
  }
  throw std::invalid_argument("no pair " + std::to_string(pair) + " in '" + std::string(text) +
                              "'");
}

}  // namespace

std::optional<std::uint64_t> ValueModPrime(std::string_view text, const AtomValue& atom) {
  return Evaluator(text, atom).Run();
}

std::optional<std::uint64_t> OwnValueModPrime(std::string_view text) {
  return ValueModPrime(text, [](int, int number, bool marked) {
    std::uint64_t value = static_cast<std::uint64_t>(number);
    if (marked) {
      value = 1;
      for (int k = 2; k <= number; ++k) value = Multiply(value, static_cast<std::uint64_t>(k));
    }
    return value;
  });
}

std::uint64_t ModPrime(std::int64_t value) {
  // The remainder takes the sign of value, so -1 leaves -1 and is moved up to kPrime - 1.
  const std::int64_t rest = value % static_cast<std::int64_t>(kPrime);
  return static_cast<std::uint64_t>(rest < 0 ? rest + static_cast<std::int64_t>(kPrime) : rest);
}

int PairCount(std::string_view text) {
  int pairs = 0;
  for (const char c : text) pairs += c == '(' ? 1 : 0;
  return pairs;
}

bool PairCanChangeValue(std::string_view text, int pair) {
  const std::string without = WithoutPair(text, pair);
  std::mt19937_64 random(20270101);
  for (int draw = 0; draw < 4; ++draw) {
    std::array<std::uint64_t, 32> values;
    for (std::uint64_t& value : values) value = random() % kPrime;
    // Both texts are evaluated at the same point; at() throws std::out_of_range if a text holds
    // more than 32 numbers.
    const AtomValue atom = [&values](int index, int, bool) { return values.at(index); };
    const std::optional<std::uint64_t> with = ValueModPrime(text, atom);
    const std::optional<std::uint64_t> withoutValue = ValueModPrime(without, atom);
    // A draw in which either side divides by zero decides nothing, and the next one is tried.
    if (with && withoutValue && *with != *withoutValue) return true;
  }
  return false;
}

}  // namespace morvane::test_support
