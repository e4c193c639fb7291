// SPDX-License-Identifier: MIT
#include "search/exact_value.hpp"

#include "search/exact_arithmetic.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace morvane {
namespace {

// Reads a candidate text: whole numbers, signs and brackets between blanks.
class TextReader {
 public:
  explicit TextReader(const char* text) : at_(text) {}

  // The next sign or bracket, '0' for a number, '\0' at the end.
  char Peek() {
    while (*at_ == ' ') ++at_;
    return *at_ >= '0' && *at_ <= '9' ? '0' : *at_;
  }
  void Skip() { ++at_; }

  // The number the reader stands on (Peek() gave '0').
  template <class Arithmetic>
  typename Arithmetic::Value Number(Arithmetic& arithmetic) {
    typename Arithmetic::Value number{};
    while (*at_ >= '0' && *at_ <= '9') {
      number = arithmetic.FromDigit(number, *at_ - '0');
      ++at_;
    }
    return number;
  }

 private:
  const char* at_;
};

// Reads a candidate structure as the text it stands for.
class StructureReader {
 public:
  explicit StructureReader(const CandidateStructure& candidate) {
    for (int k = 0; k < candidate.count; ++k) {
      if (candidate.opensBefore[k]) Push('(');
      Push('0', candidate.numbers[k]);
      if (candidate.closesAfter[k]) Push(')');
      if (k + 1 < candidate.count) Push(candidate.signs[k]);
    }
    Push('\0');
  }

  char Peek() const { return tokens_[at_].kind; }
  void Skip() { ++at_; }

  template <class Arithmetic>
  typename Arithmetic::Value Number(Arithmetic& arithmetic) {
    return arithmetic.FromInteger(tokens_[at_++].number);
  }

 private:
  struct Token {
    char kind;
    std::int64_t number;
  };
  void Push(char kind, std::int64_t number = 0) { tokens_[count_++] = {kind, number}; }

  // A number, a sign and two brackets per number, and the end.
  std::array<Token, 4 * kMaxRowNumbers + 1> tokens_{};
  int count_ = 0;
  int at_ = 0;
};

// Recursive descent with the usual precedence: * and / before + and -, left to
// right, brackets first.
template <class Arithmetic, class Reader>
class ExactParser {
 public:
  using Value = typename Arithmetic::Value;

  explicit ExactParser(Reader reader) : reader_(std::move(reader)) {}

  // Nothing for a malformed candidate or a zero divisor.
  std::optional<Value> Parse() {
    Value value = Expression();
    if (failed_ || reader_.Peek() != '\0') return std::nullopt;
    return value;
  }

  bool overflowed() const { return arithmetic_.overflowed(); }

 private:
  bool Stop() const { return failed_ || arithmetic_.overflowed(); }

  Value Expression() {
    Value value = Term();
    for (;;) {
      const char sign = reader_.Peek();
      if (Stop() || (sign != '+' && sign != '-')) return value;
      reader_.Skip();
      const Value right = Term();
      value = sign == '+' ? arithmetic_.Add(value, right) : arithmetic_.Subtract(value, right);
    }
  }

  Value Term() {
    Value value = Factor();
    for (;;) {
      const char sign = reader_.Peek();
      if (Stop() || (sign != '*' && sign != '/')) return value;
      reader_.Skip();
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
    const char next = reader_.Peek();
    if (next == '(') {
      reader_.Skip();
      Value value = Expression();
      if (reader_.Peek() == ')') {
        reader_.Skip();
      } else {
        failed_ = true;
      }
      return value;
    }
    if (next != '0') {
      failed_ = true;
      return Value{};
    }
    return reader_.Number(arithmetic_);
  }

  Reader reader_;
  bool failed_ = false;
  Arithmetic arithmetic_;
};

template <class Arithmetic, class Reader>
std::optional<std::int64_t> WholeValueWith(const Reader& reader, bool& overflowed) {
  ExactParser<Arithmetic, Reader> parser(reader);
  const std::optional<typename Arithmetic::Value> value = parser.Parse();
  overflowed = parser.overflowed();
  if (!value) return std::nullopt;
  return Arithmetic::WholeValue(*value);
}

// 64-bit fractions first, big numbers only where they overflowed.
template <class Reader>
std::optional<std::int64_t> WholeValueOf(const Reader& reader) {
  bool overflowed = false;
#if defined(__GNUC__) || defined(__clang__)
  const std::optional<std::int64_t> small = WholeValueWith<SmallArithmetic>(reader, overflowed);
  if (!overflowed) return small;
#endif
  return WholeValueWith<BigArithmetic>(reader, overflowed);
}

}  // namespace

std::optional<std::int64_t> ExactWholeValue(const char* text) {
  return WholeValueOf(TextReader(text));
}

std::optional<std::int64_t> ExactWholeValue(const CandidateStructure& candidate) {
  return WholeValueOf(StructureReader(candidate));
}

}  // namespace morvane
