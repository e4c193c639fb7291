// SPDX-License-Identifier: MIT
// What the fuzz targets check against: an arrangement of the row 10..1 (its
// signs, factorial marks and pairs of brackets), decoded from fuzz input, its
// exact value worked out from the arrangement itself in 128-bit fractions
// (Overflow past them), and its texts written out independently of the
// search. Included by one fuzz target each.
#pragma once

#include "search/hit_line_kind.hpp"
#include "search/search_window.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace morvane;

constexpr int kNumbers = 10;         // 10 down to 1
constexpr int kMarkableNumbers = 8;  // 10 down to 3
constexpr int kRowTenItem = 0;
constexpr char kSigns[] = "+-*/";

struct Pair {
  int open = 0;   // index of the first number inside, 0 for 10
  int close = 0;  // index of the last one
};

struct Arrangement {
  std::array<char, kNumbers - 1> signs{};
  std::array<bool, kMarkableNumbers> marked{};
  std::vector<Pair> pairs;
  bool factorials = false;  // the factorial box, even with no number marked
  std::uint32_t signCode = 0;
  std::uint32_t mask = 0;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// --- exact arithmetic of our own ---------------------------------------

using Wide = __int128;

struct Overflow {};

Wide Checked(bool overflowed, Wide value) {
  if (overflowed) throw Overflow{};
  return value;
}
Wide Mul(Wide a, Wide b) {
  Wide r;
  return Checked(__builtin_mul_overflow(a, b, &r), r);
}
Wide Add(Wide a, Wide b) {
  Wide r;
  return Checked(__builtin_add_overflow(a, b, &r), r);
}
Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

struct Fraction {
  Wide num = 0;
  Wide den = 1;  // positive, lowest terms
};

Fraction Make(Wide num, Wide den) {
  if (den < 0) {
    num = Mul(num, -1);
    den = Mul(den, -1);
  }
  const Wide g = Gcd(num, den);
  return g > 1 ? Fraction{num / g, den / g} : Fraction{num, den};
}

Fraction Sum(const Fraction& a, const Fraction& b, int sign) {
  return Make(Add(Mul(a.num, b.den), Mul(Mul(b.num, a.den), sign)), Mul(a.den, b.den));
}

struct ZeroDivisor {};

// Operands joined by signs, * and / before + and -, left to right.
Fraction Evaluate(const std::vector<Fraction>& operands, const std::vector<char>& signs) {
  Fraction total{0, 1};
  int termSign = 1;
  Fraction term = operands[0];
  for (std::size_t i = 0; i < signs.size(); ++i) {
    const Fraction& next = operands[i + 1];
    switch (signs[i]) {
      case '*':
        term = Make(Mul(term.num, next.num), Mul(term.den, next.den));
        break;
      case '/':
        if (next.num == 0) throw ZeroDivisor{};
        term = Make(Mul(term.num, next.den), Mul(term.den, next.num));
        break;
      default:
        total = Sum(total, term, termSign);
        termSign = signs[i] == '+' ? 1 : -1;
        term = next;
    }
  }
  return Sum(total, term, termSign);
}

Wide Factorial(int n) {
  Wide product = 1;
  for (int k = 2; k <= n; ++k) product *= k;
  return product;
}

int NumberAt(int index) { return kNumbers - index; }

Wide OperandValue(const Arrangement& a, int index) {
  const bool marked = index < kMarkableNumbers && a.marked[index];
  return marked ? Factorial(NumberAt(index)) : NumberAt(index);
}

// Nothing for a zero divisor; throws Overflow past 128 bits.
std::optional<Fraction> ExactValue(const Arrangement& a) {
  try {
    std::vector<Fraction> operands;
    std::vector<char> signs;
    int index = 0;
    std::size_t pair = 0;
    while (index < kNumbers) {
      if (pair < a.pairs.size() && a.pairs[pair].open == index) {
        std::vector<Fraction> inner;
        std::vector<char> innerSigns;
        for (int k = a.pairs[pair].open; k <= a.pairs[pair].close; ++k) {
          inner.push_back({OperandValue(a, k), 1});
          if (k < a.pairs[pair].close) innerSigns.push_back(a.signs[k]);
        }
        operands.push_back(Evaluate(inner, innerSigns));
        index = a.pairs[pair].close;
        ++pair;
      } else {
        operands.push_back({OperandValue(a, index), 1});
      }
      if (index < kNumbers - 1) signs.push_back(a.signs[index]);
      ++index;
    }
    return Evaluate(operands, signs);
  } catch (const ZeroDivisor&) {
    return std::nullopt;
  }
}

// --- the texts, written out from the arrangement -------------------------

// The row's layout: "#10f $ #9f% $ ... #3f% $ #2% $ 1%" with every marker
// decided: a bracket or a blank, a factorial mark or a blank.
std::string MarkedText(const Arrangement& a) {
  std::string text;
  for (int index = 0; index < kNumbers; ++index) {
    const auto opens = [&](const Pair& p) { return p.open == index; };
    const auto closes = [&](const Pair& p) { return p.close == index; };
    if (index < kNumbers - 1)
      text += std::any_of(a.pairs.begin(), a.pairs.end(), opens) ? '(' : ' ';
    text += std::to_string(NumberAt(index));
    if (index < kMarkableNumbers) text += a.marked[index] ? '!' : ' ';
    if (index > 0) text += std::any_of(a.pairs.begin(), a.pairs.end(), closes) ? ')' : ' ';
    if (index < kNumbers - 1) {
      text += ' ';
      text += a.signs[index];
      text += ' ';
    }
  }
  return text;
}

std::string WideText(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  for (; value != 0; value /= 10) {
    const int digit = static_cast<int>(value % 10);
    digits += static_cast<char>('0' + (digit < 0 ? -digit : digit));
  }
  if (negative) digits += '-';
  return {digits.rbegin(), digits.rend()};
}

// Every number directly followed by "!" replaced by its factorial.
std::string ExpandedText(const std::string& marked) {
  std::string text;
  std::size_t i = 0;
  while (i < marked.size()) {
    if (marked[i] < '0' || marked[i] > '9') {
      text += marked[i++];
      continue;
    }
    std::size_t end = i;
    while (end < marked.size() && marked[end] >= '0' && marked[end] <= '9') ++end;
    const std::string number = marked.substr(i, end - i);
    if (end < marked.size() && marked[end] == '!') {
      text += WideText(Factorial(std::stoi(number)));
      ++end;
    } else {
      text += number;
    }
    i = end;
  }
  return text;
}

Arrangement Decode(FuzzedDataProvider& input) {
  Arrangement a;
  a.signCode = input.ConsumeIntegralInRange<std::uint32_t>(0, (1u << 18) - 1);
  for (int j = 0; j < kNumbers - 1; ++j)
    a.signs[j] = kSigns[(a.signCode >> (2 * (kNumbers - 2 - j))) & 3];
  a.factorials = input.ConsumeBool();
  a.mask = a.factorials ? input.ConsumeIntegral<std::uint8_t>() : 0;
  for (int j = 0; j < kMarkableNumbers; ++j)
    a.marked[j] = (a.mask >> (kMarkableNumbers - 1 - j)) & 1;
  const int pairs = input.ConsumeIntegralInRange(0, 3);
  int first = 0;  // the first number the next pair may start at
  for (int p = 0; p < pairs && first <= kNumbers - 2; ++p) {
    Pair pair;
    pair.open = first + input.ConsumeIntegralInRange(0, kNumbers - 2 - first);
    pair.close = pair.open + 1 + input.ConsumeIntegralInRange(0, kNumbers - 2 - pair.open);
    a.pairs.push_back(pair);
    first = pair.close + 1;
  }
  return a;
}

const HitLineKind& LineKindFor(const Arrangement& a) {
  return LineKindOf(static_cast<int>(a.pairs.size()), a.factorials);
}

OptionBoxes BoxesFor(const Arrangement& a) {
  OptionBoxes boxes;
  boxes.onePair = a.pairs.size() == 1;
  boxes.twoPairs = a.pairs.size() == 2;
  boxes.threePairs = a.pairs.size() == 3;
  boxes.factorials = a.factorials;
  return boxes;
}

}  // namespace
