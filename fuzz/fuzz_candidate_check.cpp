// The factorial expansion and the candidate check on texts of the search's
// own kind: 10 down to 1 in order, any signs, factorial marks on 10..3, up to
// three pairs of brackets that never nest, and any window. The expansion stays
// inside its 100-byte buffer and writes exactly the text with every marked
// number replaced by its factorial; the check's verdict, line and counters
// match an exact evaluation of the same arrangement, worked out here from the
// arrangement itself in 128-bit fractions (inputs that leave that range are
// skipped).

#include "search/candidate_check.hpp"
#include "search/expression_templates.hpp"
#include "search/factorials.hpp"
#include "search/pass_state.hpp"
#include "search/run_settings.hpp"
#include "search/text_buffer.hpp"
#include "search/variant_pass.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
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

// --- the same text built by the search's own steps -----------------------

// Also gives the factorial slots as the sweep finds them, before any mask.
std::string SearchBuiltText(const Arrangement& a, TextBuffer& text, std::uint16_t& length,
                            FactorialSlots& slots) {
  LoadTemplate(kRowTenItem, text, length);
  const RunSettings run = MakeRunSettings(kRowTenItem, 0, 0, OptionBoxes{});
  SubstituteSigns(text.data(), length, a.signCode, run.signSlotCount);
  slots = FindFactorialSlots(text.data(), length);
  if (a.factorials) {
    ApplyFactorialMask(text.data(), slots, a.mask, run.factorialSlotCount);
  } else {
    std::replace(text.begin(), text.begin() + length, 'f', ' ');
  }
  int numbersSeen = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c >= '0' && c <= '9' && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) ++numbersSeen;
    if (c == '#' || c == '%') {
      const int index = c == '#' ? numbersSeen : numbersSeen - 1;
      const bool bracket = std::any_of(a.pairs.begin(), a.pairs.end(), [&](const Pair& p) {
        return c == '#' ? p.open == index : p.close == index;
      });
      text[static_cast<std::size_t>(i)] = bracket ? (c == '#' ? '(' : ')') : ' ';
    }
  }
  return std::string(text.data());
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

const CheckRow& RowFor(const Arrangement& a) {
  static constexpr const CheckRow* kPairRows[] = {nullptr, &kOnePairRow, &kTwoPairRow,
                                                  &kThreePairRow};
  static constexpr const CheckRow* kPairFactorialRows[] = {
      nullptr, &kOnePairFactorialRow, &kTwoPairFactorialRow, &kThreePairFactorialRow};
  if (a.pairs.empty()) return a.factorials ? kFactorialOnlyRow : kPlainRow;
  return a.factorials ? *kPairFactorialRows[a.pairs.size()] : *kPairRows[a.pairs.size()];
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Arrangement a = Decode(input);

  const std::string marked = MarkedText(a);
  TextBuffer built{};
  std::uint16_t length = 0;
  FactorialSlots slots;
  if (SearchBuiltText(a, built, length, slots) != marked)
    Fail("search builds \"" + std::string(built.data()) + "\", expected \"" + marked + "\"");

  // The text in a heap block of exactly its length, the expansion in a heap
  // buffer of exactly 100 bytes: a step outside either is a sanitizer report.
  const auto text = std::make_unique<char[]>(length);
  std::memcpy(text.get(), built.data(), length);
  const std::string expected = ExpandedText(marked);
  std::uint8_t expandedLength = 0;
  const auto expanded = std::make_unique<TextBuffer>();
  const auto fromSlots = std::make_unique<TextBuffer>();
  try {
    expandedLength = ExpandFactorials(text.get(), static_cast<std::uint8_t>(length), *expanded);
    if (ExpandMarkedSlots(text.get(), static_cast<std::uint8_t>(length), slots, *fromSlots) !=
            expandedLength ||
        std::memcmp(fromSlots->data(), expanded->data(), expandedLength) != 0)
      Fail("expansion from the slots differs for \"" + marked + "\"");
  } catch (const std::exception& e) {
    Fail("expansion of \"" + marked + "\" failed: " + e.what());
  }
  if (expandedLength != expected.size() + 1 || expanded->data() != expected)
    Fail("\"" + marked + "\" expands to \"" + std::string(expanded->data(), expandedLength) +
         "\", expected \"" + expected + "\"");

  std::optional<Fraction> value;
  try {
    value = ExactValue(a);
  } catch (const Overflow&) {
    return -1;  // beyond the reference arithmetic; keep it out of the corpus
  }

  // The window: a year as the edits allow, one around the value, or any.
  const bool whole = value && value->den == 1 && value->num >= INT32_MIN && value->num <= INT32_MAX;
  std::int32_t target = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      target = input.ConsumeIntegralInRange<std::int32_t>(0, 2020);
      break;
    case 1:
      if (whole) {
        const std::int64_t near = static_cast<std::int64_t>(value->num) +
                                  input.ConsumeIntegralInRange<std::int64_t>(-3, 3);
        target = static_cast<std::int32_t>(std::clamp<std::int64_t>(near, INT32_MIN, INT32_MAX));
        break;
      }
      [[fallthrough]];
    default:
      target = input.ConsumeIntegral<std::int32_t>();
  }
  const std::int32_t tolerance = input.ConsumeBool()
                                     ? input.ConsumeIntegralInRange<std::int32_t>(0, 4)
                                     : input.ConsumeIntegralInRange<std::int32_t>(0, INT32_MAX);

  const CheckRow& row = RowFor(a);
  const RunSettings run = MakeRunSettings(kRowTenItem, target, tolerance, BoxesFor(a));
  const AcceptanceWindow window = row.upperWindow ? run.UpperWindow() : run.LowerWindow();
  const bool hit = whole && window.Contains(static_cast<std::int64_t>(value->num));

  PassState pass(run);
  std::copy_n(expanded->begin(), expandedLength, pass.working.begin());
  std::copy_n(built.begin(), length, pass.marked.begin());
  CheckCandidate(pass, row);

  if (pass.outcome.candidates != 1) Fail("a check counts other than one candidate");
  if (pass.outcome.hits.size() != (hit ? 1u : 0u)) {
    Fail("\"" + expected + "\" = " +
         (value ? WideText(value->num) + "/" + WideText(value->den) : std::string("no value")) +
         " in [" + std::to_string(window.low) + ", " + std::to_string(window.high) +
         "]: " + (hit ? "hit missed" : "false hit"));
  }
  if (hit) {
    std::string line = row.tag;
    if (row.showsMarkedText) line += marked + " = ";
    line += expected + " = " + WideText(value->num);
    if (pass.outcome.hits[0].text != line)
      Fail("line \"" + pass.outcome.hits[0].text + "\", expected \"" + line + "\"");
    if (pass.outcome.hits[0].kinds != row.hitKinds) Fail("hit raises the wrong counters");
  }
  return 0;
}
