// SPDX-License-Identifier: MIT
#include "search/reference/candidate_check.hpp"

#include "search/hit_line_kind.hpp"
#include "search/reference/expression_evaluator.hpp"
#include "search/reference/pass_state.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace morvane {
namespace {

TEST(ExpressionEvaluator, GivesNothingForAFailedEvaluation) {
  ExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.Evaluate(" 4  / (3   -  2  - 1)"), std::nullopt);
  EXPECT_EQ(evaluator.Evaluate(" 4  +  3   *  2  * 1 "), 10.0);
  // The parser's double can miss a whole value by an ulp: the exact check decides.
  const std::optional<double> seven = evaluator.Evaluate("(6 + 5 - 4) / 3 * (2 + 1)");
  ASSERT_TRUE(seven);
  EXPECT_NE(*seven, 7.0);
  EXPECT_TRUE(NearWholeNumberIn(*seven, {7, 7}));
}

TEST(NearWholeNumberIn, ScreensOnlyValuesNearAWholeNumberInTheRange) {
  EXPECT_TRUE(NearWholeNumberIn(10.0, {10, 10}));
  EXPECT_TRUE(NearWholeNumberIn(9.9999999999999982, {10, 10}));
  EXPECT_TRUE(NearWholeNumberIn(-3.0, {-5, 0}));
  EXPECT_FALSE(NearWholeNumberIn(10.5, {8, 12}));
  EXPECT_FALSE(NearWholeNumberIn(10.001, {10, 10}));
  EXPECT_FALSE(NearWholeNumberIn(11.0, {8, 10}));
  EXPECT_FALSE(NearWholeNumberIn(7.0, {8, 10}));
  EXPECT_FALSE(NearWholeNumberIn(std::numeric_limits<double>::infinity(), {0, 1 << 30}));
  EXPECT_FALSE(NearWholeNumberIn(std::numeric_limits<double>::quiet_NaN(), {0, 1 << 30}));
}

// Checks one text the way a section would.
PassOutcome Check(const char* text, const HitLineKind& kind, std::int32_t year,
                  std::int32_t tolerance, const char* marked = "") {
  RunSettings run;
  run.targetYear = year;
  run.tolerance = tolerance;
  PassState pass(run);
  std::strcpy(pass.working.data(), text);
  std::strcpy(pass.marked.data(), marked);
  CheckCandidate(pass, kind);
  return pass.outcome;
}

TEST(CheckCandidate, WritesTheResultLineOfItsRow) {
  struct Case {
    const char* text;
    const char* marked;
    HitLineKind kind;
    std::int32_t year, tolerance;
    const char* line;  // nullptr: no hit
  };
  const Case cases[] = {
      {" 4  +  3   +  2  + 1 ", "", kPlainLine, 10, 0, " :  4  +  3   +  2  + 1  = 10"},
      {"(24 -  6) /  2  + 1 ", "(4! -  3!) /  2  + 1 ", kOnePairFactorialLine, 10, 0,
       " !&1() : (4! -  3!) /  2  + 1  = (24 -  6) /  2  + 1  = 10"},
      {"(6 / 5) * (4 + 6) - (2 * 1)", "", kThreePairLine, 10, 0,
       " 3() : (6 / 5) * (4 + 6) - (2 * 1) = 10"},
      {"(6 + 5 - 4) / 3 * (2 + 1)", "", kTwoPairLine, 7, 0, " 2() : (6 + 5 - 4) / 3 * (2 + 1) = 7"},
      {" 4  -  3   *  2  * 1 ", "", kOnePairLine, 1, 5, "  1() :  4  -  3   *  2  * 1  = -2"},
      {" 4  / (3   -  2  - 1)", "", kOnePairLine, 0, 0, nullptr},  // zero divisor
      {"21 / 2", "", kOnePairLine, 10, 2, nullptr},                // 10.5
      {"2147483647 + 1", "", kPlainLine, 2020, 2147483647, nullptr},
      // Plain arrangements may lie above the year, the others below it.
      {"11", "", kPlainLine, 10, 2, " : 11 = 11"},
      {"11", "", kFactorialOnlyLine, 10, 2, nullptr},
      {"8", "8", kFactorialOnlyLine, 10, 2, " ! : 8 = 8 = 8"},
      {"8", "", kPlainLine, 10, 2, nullptr},
      // The upper bound of a wide range passes the 32-bit range.
      {"2147483647", "", kPlainLine, 2020, 2147483647, " : 2147483647 = 2147483647"},
      // The bracket cancels down to 9 / 812851200: the parser's value is 16.6
      // too high and rounds past the range's edge, on which the exact value lies.
      {" 10  / (9   /  40320  /  7   /  6   /  120  /  4   -  3   +  2  + 1)",
       " 10  / (9   /  8!  /  7   /  6   /  5!  /  4   -  3   +  2  + 1)", kOnePairFactorialLine,
       903168001, 82,
       " !&1() :  10  / (9   /  8!  /  7   /  6   /  5!  /  4   -  3   +  2  + 1) = "
       " 10  / (9   /  40320  /  7   /  6   /  120  /  4   -  3   +  2  + 1) = 903168000"},
  };
  for (const Case& c : cases) {
    const PassOutcome outcome = Check(c.text, c.kind, c.year, c.tolerance, c.marked);
    EXPECT_EQ(outcome.candidates, 1u) << c.text;
    if (c.line == nullptr) {
      EXPECT_TRUE(outcome.hits.empty()) << c.text;
    } else {
      ASSERT_EQ(outcome.hits.size(), 1u) << c.text;
      EXPECT_EQ(outcome.hits[0].text, c.line);
      EXPECT_EQ(outcome.hits[0].kinds, c.kind.hitKinds);
    }
  }
}

}  // namespace
}  // namespace morvane
