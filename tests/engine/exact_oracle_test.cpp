// SPDX-License-Identifier: MIT
// Whole runs against a second, independent reading of the search: every
// candidate text built by hand, every value exact.

#include "exact_oracle.hpp"

#include "engine_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvane::engine_test {
namespace {

// The yardstick itself must be right before it judges anything.
struct ValueCase {
  // Holds a formula in the grammar ExactValue reads, including irregular runs of blanks, which
  // must not change the value.
  const char* text;
  // Left empty when the formula has no value because it divides by zero.
  std::optional<std::int64_t> numerator;
  // Compared only when a numerator is given, so the 1 in the two empty cases is just a filler.
  std::int64_t denominator;
};

// The fraction has to come back reduced: 2 + 3 * 4 - 6 / 4 is 14 - 3/2, expected as 25/2. In the
// first case 7 / 3 * 3 must give exactly 7, which a rounded or truncated quotient could miss.
const ValueCase kValueCases[] = {
    {"(6 + 5 - 4) / 3 * (2 + 1)", 7, 1},
    {" 8  /  4  /  2 ", 1, 1},
    {"2 - 3 - 4", -5, 1},
    {"2 + 3 * 4 - 6 / 4", 25, 2},
    {"(6  /  5 ) * (4   +  6) - (2  * 1)", 10, 1},
    {" 4  / (3   -  2  - 1)", std::nullopt, 1},
    {"(1 - 1) / (2 - 2) + 5", std::nullopt, 1},
    {"720 / 24 / 6", 5, 1},
};

TEST(EngineExactValue, FollowsPrecedenceAndRefusesZeroDivisors) {
  for (const ValueCase& c : kValueCases) {
    const std::optional<Fraction> value = ExactValue(c.text);
    // A fatal assertion, because the lines below dereference both optionals and rely on them being
    // filled or empty together.
    ASSERT_EQ(value.has_value(), c.numerator.has_value()) << c.text;
    if (!value) continue;
    EXPECT_EQ(value->numerator, *c.numerator) << c.text;
    EXPECT_EQ(value->denominator, c.denominator) << c.text;
  }
}

// One run described once and handed to both sides: as numbers to PredictRun and as edit texts to
// the engine.
struct OracleCase {
  std::string name;
  // Row list index; the row starts at 10 - item, so item 4 is the row 6 .. 1.
  int item;
  OptionBoxes boxes;
  std::int64_t year;
  std::int64_t tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OracleCase. Failures then show the case name.
void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class AgainstOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(AgainstOracle, RunEqualsPrediction) {
  const OracleCase& c = GetParam();
  // Leaving trueRunningAnswers empty asks for a run that is never stopped, which matches the
  // recording window's default of practically endless true answers.
  const Prediction expected = PredictRun({.firstNumber = 10 - c.item,
                                          .boxes = c.boxes,
                                          .target = c.year,
                                          .tolerance = c.tolerance,
                                          .trueRunningAnswers = std::nullopt});
  const auto window = RunRecorded(
      MakeRequest(c.item, std::to_string(c.year), std::to_string(c.tolerance), c.boxes));

  // The header is checked separately because expected.events begins after it.
  EXPECT_EQ(window->Lines().front(), HeaderLine(c.item, std::to_string(c.year)));
  // The narrower comparisons come before the full event list, so a failure shows whether the hits,
  // their passes or merely the surrounding calls differ.
  EXPECT_TRUE(SameSequence(window->HitLines(), expected.lines)) << "hit lines";
  EXPECT_TRUE(SameSequence(PassOfEachHitLine(*window), expected.lineSignCodes))
      << "each hit line must reach the window with its own pass";
  // LastCounter returns an optional, so a counter that was never set fails here even if zero
  // candidates are expected.
  EXPECT_EQ(window->LastCounter(Counter::Candidates), expected.candidates);
  EXPECT_TRUE(SameSequence(EventsAfterHeader(*window), expected.events)) << "all events";
}

std::vector<OracleCase> OracleCases() {
  constexpr OptionBoxes kAll{
      .onePair = true, .twoPairs = true, .threePairs = true, .factorials = true};
  std::vector<OracleCase> cases = {
      {"Row6AllBoxesYear10", 4, kAll, 10, 0},
      {"Row6AllBoxesWideWindow", 4, kAll, 2020, 2020},
      // Values at and below zero, written with their sign.
      {"Row4OnePairFactorialsNegativeWindow", 6, {.onePair = true, .factorials = true}, 2, 5},
      {"Row7AllBracketsWideWindow",
       3,
       {.onePair = true, .twoPairs = true, .threePairs = true},
       20,
       20},
      {"Row10PlainWideWindow", 0, {}, 100, 2020},
      // The year plus the tolerance passes 2^31; the window must not wrap.
      {"Row10PlainToleranceAtLimit", 0, {}, 2020, 2147483647},
  };
  // The row of five with every combination of the four boxes.
  for (int bits = 0; bits < 16; ++bits) {
    // Each bit of the loop counter drives one box: bits = 9 is binary 1001, giving onePair and
    // factorials and the name Row5OneFactorials.
    const OptionBoxes boxes{.onePair = (bits & 1) != 0,
                            .twoPairs = (bits & 2) != 0,
                            .threePairs = (bits & 4) != 0,
                            .factorials = (bits & 8) != 0};
    // GoogleTest needs unique parameter names made of letters, digits and underscores. Each box
    // adds its own word, so the 16 names differ.
    std::string name = "Row5";
    if (boxes.onePair) name += "One";
    if (boxes.twoPairs) name += "Two";
    if (boxes.threePairs) name += "Three";
    if (boxes.factorials) name += "Factorials";
    if (bits == 0) name += "Plain";
    cases.push_back({name, 5, boxes, 1, 6});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, AgainstOracle, ::testing::ValuesIn(OracleCases()),
                         [](const auto& info) { return info.param.name; });

// The negative window only means something if it holds negative hits.
TEST(EngineOracle, NegativeRangeHoldsNegativeHits) {
  const Prediction expected = PredictRun({.firstNumber = 4,
                                          .boxes = {.onePair = true, .factorials = true},
                                          .target = 2,
                                          .tolerance = 5,
                                          .trueRunningAnswers = std::nullopt});
  int negative = 0;
  for (const std::string& line : expected.lines) {
    // The search runs from the end because a factorial line holds two equals signs and the value
    // follows the last one. A minus directly after that sign belongs to the value, not to a
    // subtraction.
    negative += line.rfind(" = -") != std::string::npos ? 1 : 0;
  }
  EXPECT_GT(negative, 0);
}

}  // namespace
}  // namespace morvane::engine_test
