// SPDX-License-Identifier: MIT
#include "exact_oracle.hpp"

#include "engine_run.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace morvane::engine_test {
namespace {

// Predicts what a run reports to its window by building each candidate as text and working it out
// in exact fractions. PredictRun hands the input to a RunPredictor, which goes through the sign
// codes in ascending order; for each one BuildCandidate writes the texts and Check evaluates them
// through ExactValue. Hits add lines, counters and events to one shared Prediction, so the order
// of the calls is the order of the predicted events. The prediction is moved out at the end, so a
// predictor serves a single Predict call.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The limit is tested by division before multiplying, since signed overflow is undefined. With b =
// 10 the largest a allowed is 922337203685477580.
std::int64_t Multiply(std::int64_t a, std::int64_t b) {
  if (a != 0 && b != 0 && std::llabs(a) > kMax / std::llabs(b)) {
    throw std::overflow_error("fraction product leaves 64 bits");
  }
  return a * b;
}

// The lower bound is -kMax, not the 64-bit minimum, so negating a result or taking its absolute
// value cannot overflow.
std::int64_t Add(std::int64_t a, std::int64_t b) {
  if ((b > 0 && a > kMax - b) || (b < 0 && a < -kMax - b)) {
    throw std::overflow_error("fraction sum leaves 64 bits");
  }
  return a + b;
}

// Gives lowest terms with a positive denominator, which lets Check recognise a whole number by
// denominator 1. 6/-4 becomes -3/2, and a zero numerator becomes 0/1. The denominator must not be
// zero.
Fraction Reduced(std::int64_t numerator, std::int64_t denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const std::int64_t divisor = std::gcd(numerator, denominator);
  return {numerator / divisor, denominator / divisor};
}

// Scaling only by what the denominators don't share keeps the intermediate numbers small: 1/6 +
// 1/4 has common 2, so it is (2 + 3) / 12.
Fraction Sum(Fraction a, Fraction b) {
  const std::int64_t common = std::gcd(a.denominator, b.denominator);
  return Reduced(Add(Multiply(a.numerator, b.denominator / common),
                     Multiply(b.numerator, a.denominator / common)),
                 Multiply(a.denominator / common, b.denominator));
}

// Cancels crosswise before multiplying, so fewer products overflow: 4/9 * 3/8 has g1 = 4 and g2 =
// 3 and becomes 1/6.
Fraction Product(Fraction a, Fraction b) {
  const std::int64_t g1 = std::gcd(a.numerator, b.denominator);
  const std::int64_t g2 = std::gcd(b.numerator, a.denominator);
  return Reduced(Multiply(a.numerator / g1, b.numerator / g2),
                 Multiply(a.denominator / g2, b.denominator / g1));
}

// Recursive descent: expression = term {(+|-) term}, term = factor {(*|/)
// factor}, factor = number | "(" expression ")".
class Evaluator {
 public:
  explicit Evaluator(std::string_view text) : text_(text) {}

  std::optional<Fraction> Run() {
    const Fraction value = Expression();
    SkipBlanks();
    // Tested before the zero divisor, so a malformed text throws even when it also divides by
    // zero.
    if (pos_ != text_.size()) throw std::invalid_argument("text left over");
    if (zeroDivisor_) return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // Leaves pos_ on the returned character, so callers consume it with one ++pos_. The '\0' at the
  // end matches no sign, digit or bracket and ends every loop.
  char Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  Fraction Expression() {
    Fraction value = Term();
    // Folding from the left gives 10 - 3 - 2 = 5, not 9.
    for (char sign = Peek(); sign == '+' || sign == '-'; sign = Peek()) {
      ++pos_;
      Fraction right = Term();
      if (sign == '-') right.numerator = -right.numerator;
      value = Sum(value, right);
    }
    return value;
  }

  Fraction Term() {
    Fraction value = Factor();
    for (char sign = Peek(); sign == '*' || sign == '/'; sign = Peek()) {
      ++pos_;
      Fraction right = Factor();
      if (sign == '/') {
        if (right.numerator == 0) {
          // The whole text has no value; keep parsing so bad texts still throw.
          zeroDivisor_ = true;
          // Any nonzero value would do here, because Run discards the result; it keeps a zero
          // denominator out of Reduced.
          right = {1, 1};
        } else {
          // Reduced moves the sign back to the numerator: dividing by -2/3 multiplies by -3/2.
          right = Reduced(right.denominator, right.numerator);
        }
      }
      value = Product(value, right);
    }
    return value;
  }

  Fraction Factor() {
    const char c = Peek();
    if (c == '(') {
      ++pos_;
      const Fraction value = Expression();
      if (Peek() != ')') throw std::invalid_argument("missing )");
      ++pos_;
      return value;
    }
    // There is no unary sign, so a "-" where a number should start throws too.
    if (!std::isdigit(static_cast<unsigned char>(c)))
      throw std::invalid_argument("number expected");
    std::int64_t number = 0;
    // Reads the text directly instead of through Peek, so a blank ends the number and "1 2" isn't
    // taken for 12.
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      number = Add(Multiply(number, 10), text_[pos_] - '0');
      ++pos_;
    }
    return {number, 1};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool zeroDivisor_ = false;
};

std::int64_t FactorialOf(int n) {
  std::int64_t product = 1;
  for (int k = 2; k <= n; ++k) product *= k;
  return product;
}

// A pair of brackets around the numbers first..last (indices from the left).
struct Pair {
  int first;
  int last;
};

// Every way to set `pairs` pairs one after the other, each around two or more
// numbers, starting at index `from` or later; ascending, leftmost pair first.
void CollectPairSets(int numberCount, int pairs, int from, std::vector<Pair>& prefix,
                     std::vector<std::vector<Pair>>& out) {
  // The prefix is copied out, since the callers go on changing it.
  if (pairs == 0) {
    out.push_back(prefix);
    return;
  }
  for (int first = from; first < numberCount; ++first) {
    for (int last = first + 1; last < numberCount; ++last) {
      prefix.push_back({first, last});
      // Starting after `last` keeps the pairs apart. Four numbers hold two pairs only as 0..1 and
      // 2..3; when too few numbers are left, the loops add nothing.
      CollectPairSets(numberCount, pairs - 1, last + 1, prefix, out);
      prefix.pop_back();
    }
  }
}

std::vector<std::vector<Pair>> PairSets(int numberCount, int pairs) {
  std::vector<std::vector<Pair>> sets;
  std::vector<Pair> prefix;
  CollectPairSets(numberCount, pairs, 0, prefix, sets);
  return sets;
}

// One candidate in the row's character layout. Number i (value N - i) is
// written as: " s " before it (all but the first), an opening place (all but
// 1), its digits, a factorial place (N down to 3), a closing place (all but N).
struct Candidate {
  std::string marked;
  // Factorials are written out as their values here, because the evaluator doesn't know "!".
  std::string expanded;
};

Candidate BuildCandidate(int firstNumber, int signCode, const std::vector<Pair>& pairs,
                         int factorialMask) {
  static constexpr char kSigns[] = {'+', '-', '*', '/'};
  const int numberCount = firstNumber;
  const int signSlots = numberCount - 1;
  const int factorialSlots = numberCount - 2;
  Candidate text;
  for (int i = 0; i < numberCount; ++i) {
    const int n = firstNumber - i;
    std::string head;
    if (i > 0) {
      // Two bits per sign, the leftmost sign highest. For firstNumber 4, sign code 27 is 1, 2, 3
      // in base 4 and gives 4 - 3 * 2 / 1.
      const int digit = (signCode >> (2 * (signSlots - 1 - (i - 1)))) & 3;
      head += ' ';
      head += kSigns[digit];
      head += ' ';
    }
    if (n != 1) {
      bool opens = false;
      for (const Pair& pair : pairs) opens = opens || pair.first == i;
      head += opens ? '(' : ' ';
    }
    text.marked += head;
    text.expanded += head;

    const std::string digits = std::to_string(n);
    if (n >= 3) {
      // The leftmost number has the highest bit: for firstNumber 4, mask 2 marks the 4 and mask 1
      // the 3.
      const bool marked = ((factorialMask >> (factorialSlots - 1 - i)) & 1) != 0;
      text.marked += digits + (marked ? "!" : " ");
      // The blank stands for the unused factorial place; a written-out factorial has none, so 3
      // gives "3 " and 3! gives "6".
      text.expanded += marked ? std::to_string(FactorialOf(n)) : digits + " ";
    } else {
      text.marked += digits;
      text.expanded += digits;
    }

    if (i > 0) {
      bool closes = false;
      for (const Pair& pair : pairs) closes = closes || pair.last == i;
      text.marked += closes ? ')' : ' ';
      text.expanded += closes ? ')' : ' ';
    }
  }
  return text;
}

class RunPredictor {
 public:
  explicit RunPredictor(const PredictionInput& input) : input_(input) {}

  Prediction Predict() {
    const int numberCount = input_.firstNumber;
    const OptionBoxes& boxes = input_.boxes;
    const std::int64_t signCodes = std::int64_t{1} << (2 * (numberCount - 1));
    const int maskCount = boxes.factorials ? 1 << (numberCount - 2) : 1;
    // Candidates without brackets are checked only when no bracket box is on.
    const bool plainPass = !boxes.anyBrackets() && !boxes.factorials;
    const bool factorialOnlyPass = !boxes.anyBrackets() && boxes.factorials;

    struct BracketSection {
      bool on;
      int pairs;
      const char* tag;
      const char* factorialTag;
      Counter counter;
    };
    const BracketSection sections[] = {
        {boxes.onePair, 1, "  1() : ", " !&1() : ", Counter::OnePairHits},
        {boxes.twoPairs, 2, " 2() : ", " !&2() : ", Counter::TwoPairHits},
        {boxes.threePairs, 3, " 3() : ", " !&3() : ", Counter::ThreePairHits},
    };
    // The sets depend only on the number count, so they are built once for all sign codes.
    std::vector<std::vector<Pair>> pairSets[3];
    for (int k = 0; k < 3; ++k) pairSets[k] = PairSets(numberCount, k + 1);

    // By default there is one true answer per sign code, so the run is never stopped. With 2, the
    // third pass still reports its hits and counters, then ends the prediction without progress,
    // closing line or end event.
    std::int64_t trueAnswers = input_.trueRunningAnswers.value_or(signCodes);
    for (std::int64_t signCode = 0; signCode < signCodes; ++signCode) {
      signCode_ = signCode;
      std::int64_t placements = 0;
      if (plainPass) {
        placements = 1;
        const Candidate text = BuildCandidate(numberCount, int(signCode), {}, 0);
        Check(text, " : ", false, true, {});
      }
      if (factorialOnlyPass) {
        placements = 1;
        // Mask 0 is included, so the candidate with no factorial is checked and counted too.
        for (int mask = 0; mask < maskCount; ++mask) {
          Check(BuildCandidate(numberCount, int(signCode), {}, mask), " ! : ", true, false,
                {Counter::FactorialHits});
        }
      }
      for (int k = 0; k < 3; ++k) {
        const BracketSection& section = sections[k];
        if (!section.on) continue;
        for (const std::vector<Pair>& pairs : pairSets[k]) {
          ++placements;
          if (boxes.factorials) {
            for (int mask = 0; mask < maskCount; ++mask) {
              Check(BuildCandidate(numberCount, int(signCode), pairs, mask), section.factorialTag,
                    true, false, {section.counter, Counter::FactorialHits});
            }
          } else {
            Check(BuildCandidate(numberCount, int(signCode), pairs, 0), section.tag, false, false,
                  {section.counter});
          }
        }
      }
      prediction_.placementsPerPass = placements;
      // The candidate count runs on over all passes, while the placement count is that of one
      // pass.
      Emit(Counter::Candidates, prediction_.candidates);
      Emit(Counter::Placements, placements);
      const bool running = trueAnswers > 0;
      --trueAnswers;
      prediction_.events.push_back(RunningEvent(running));
      if (!running) return std::move(prediction_);
      // The second number is the total for a full run: four numbers with one pair and factorials
      // give 6 * 64 * 4 = 1536.
      prediction_.events.push_back(
          ProgressEvent(prediction_.candidates, placements * signCodes * maskCount));
    }
    prediction_.events.push_back(LineEvent(kClosingText));
    prediction_.events.push_back(kEndEvent);
    return std::move(prediction_);
  }

 private:
  void Emit(Counter counter, std::int64_t value) {
    prediction_.counters[static_cast<std::size_t>(counter)] = value;
    prediction_.events.push_back(CounterEvent(counter, value));
  }

  void Check(const Candidate& text, const char* tag, bool showMarked, bool upperRange,
             std::vector<Counter> counters) {
    // Counted before any test, so candidates without a value count as well.
    ++prediction_.candidates;
    const std::optional<Fraction> value = ExactValue(text.expanded);
    if (!value || value->denominator != 1) return;
    const std::int64_t v = value->numerator;
    // Whole values outside 32 bits are no hits, even if the window would include them.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
      return;
    }
    // With target 2020 and tolerance 20, signs-only passes accept 2020 to 2040 and the others 2000
    // to 2020, ends included.
    const std::int64_t low = upperRange ? input_.target : input_.target - input_.tolerance;
    const std::int64_t high = upperRange ? input_.target + input_.tolerance : input_.target;
    if (v < low || v > high) return;

    std::string line = tag;
    if (showMarked) line += text.marked + " = ";
    line += text.expanded + " = " + std::to_string(v);
    prediction_.events.push_back(LineEvent(line));
    prediction_.lines.push_back(std::move(line));
    prediction_.lineSignCodes.push_back(signCode_);
    // A hit's line event comes before its counter events, the section's counter ahead of the
    // factorial one. Signs-only hits pass no counters and add just the line.
    for (Counter counter : counters) ++prediction_.counters[static_cast<std::size_t>(counter)];
    for (Counter counter : counters) {
      prediction_.events.push_back(
          CounterEvent(counter, prediction_.counters[static_cast<std::size_t>(counter)]));
    }
  }

  // Held by reference, so the input must outlive the predictor.
  const PredictionInput& input_;
  Prediction prediction_;
  // Set before a pass's checks, so each entry of lineSignCodes belongs to the line at the same
  // index.
  std::int64_t signCode_ = 0;
};

}  // namespace

std::optional<Fraction> ExactValue(std::string_view text) { return Evaluator(text).Run(); }

Prediction PredictRun(const PredictionInput& input) { return RunPredictor(input).Predict(); }

}  // namespace morvane::engine_test
