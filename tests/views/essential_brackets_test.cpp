// SPDX-License-Identifier: MIT
#include "views/essential_brackets.hpp"

#include "search/expression_templates.hpp"
#include "tests/support/arrangement_reader.hpp"
#include "tests/support/generic_value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvane {
namespace {

// A printed hit line and the verdict expected for it. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct RuleCase {
  const char* name;
  int row;  // its first number
  std::string line;
  bool superfluous;
};

// GoogleTest finds this by the argument's type and prints the name instead of the bytes of the
// struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class EssentialBracketsRuleTest : public testing::TestWithParam<RuleCase> {};

// Reads the line back into an arrangement and asks for one verdict on the whole of it: a single
// superfluous pair is enough, even beside an essential one. The first assertion must be fatal,
// because the next check dereferences the optional.
TEST_P(EssentialBracketsRuleTest, FindsThePairThatChangesNothing) {
  const RuleCase& c = GetParam();
  const std::optional<Arrangement> arrangement =
      ArrangementReader(RowItemStartingAt(c.row)).Read(c.line);
  ASSERT_TRUE(arrangement.has_value()) << c.line;
  EXPECT_EQ(HasSuperfluousPair(*arrangement), c.superfluous) << c.line;
}

// The values are left unchecked: only the brackets matter here.
INSTANTIATE_TEST_SUITE_P(
    Lines, EssentialBracketsRuleTest,
    testing::Values(
        RuleCase{"WholeRow", 4, "  1() : (4  +  3   +  2  + 1) = 10", true},
        RuleCase{"ProductAtTheStart", 4, "  1() : (4  *  3 ) -  2  * 1  = 10", true},
        RuleCase{"ProductAfterMinus", 4, "  1() :  4  - (3   *  2) + 1  = -1", true},
        RuleCase{"QuotientAfterTimes", 4, "  1() :  4  * (3   /  2) * 1  = 6", true},
        RuleCase{"ProductAfterDivide", 4, "  1() :  4  / (3   *  2) * 1  = 0", false},
        RuleCase{"QuotientAfterDivide", 4, "  1() :  4  / (3   /  2) * 1  = 0", false},
        RuleCase{"SumAtTheStartBeforeMinus", 4, "  1() : (4  +  3 ) -  2  * 1  = 5", true},
        RuleCase{"SumAfterPlusAtTheEnd", 4, "  1() :  4  *  3   + (2  - 1) = 13", true},
        RuleCase{"SumAfterMinus", 4, "  1() :  4  - (3   +  2) + 1  = 0", false},
        RuleCase{"SumAfterTimes", 4, "  1() :  4  * (3   +  2) + 1  = 21", false},
        RuleCase{"SumBeforeTimes", 4, "  1() : (4  +  3 ) *  2  + 1  = 15", false},
        RuleCase{"SumBeforeDivide", 4, "  1() : (4  +  3 ) /  2  + 1  = 0", false},
        RuleCase{"MixedBeforeTimes", 4, "  1() : (4  +  3   *  2) * 1  = 10", false},
        RuleCase{"MarksDoNotMatter", 4,
                 " !&1() : (4! -  3!) /  2  + 1  = (24 -  6) /  2  + 1  = 10", false},
        RuleCase{"SecondOfTwoPairsSuperfluous", 4, " 2() : (4  +  3 ) * (2  * 1) = 14", true},
        RuleCase{"BothOfTwoPairsEssential", 4, " 2() : (4  +  3 ) / (2  + 1) = 0", false},
        RuleCase{"FirstOfTwoPairsSuperfluousAlone", 4, " 2() : (4  +  3 ) - (2  + 1) = 4", true},
        RuleCase{"ThreePairsLastSuperfluous", 6, " 3() : (6  +  5 ) * (4   -  3 ) - (2  * 1) = 9",
                 true},
        RuleCase{"ThreePairsAllEssential", 6, " 3() : (6  +  5 ) * (4   -  3 ) / (2  - 1) = 11",
                 false}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Every arrangement of the row 6..1 with one to three pairs: the rule must
// leave out exactly the hits with a pair whose removal cannot change the
// value for any values of the numbers.
TEST(EssentialBrackets, AgreesWithEvaluationWithAndWithoutEachPair) {
  // Six numbers are the fewest that hold three separate pairs of two numbers each.
  constexpr int kCount = 6;
  constexpr char kSigns[] = "+-*/";
  // Every choice of non-nested pairs, each around two numbers or more.
  std::vector<std::vector<std::pair<int, int>>> placements;
  // Records the pairs chosen so far, then tries every further pair to their right. Starting again
  // at last + 1 keeps pairs from nesting or sharing a number, and yields each set once, from left
  // to right. For six numbers that makes 15 placements of one pair, 15 of two and 1 of three. The
  // lambda takes itself as a parameter because it cannot name itself.
  const auto place = [&](auto&& self, int from, std::vector<std::pair<int, int>>& pairs) -> void {
    if (!pairs.empty()) placements.push_back(pairs);
    if (pairs.size() == 3) return;
    for (int first = from; first < kCount; ++first) {
      for (int last = first + 1; last < kCount; ++last) {
        pairs.emplace_back(first, last);
        self(self, last + 1, pairs);
        // Undoes the choice, so that the next last starts from the same outer pairs.
        pairs.pop_back();
      }
    }
  };
  std::vector<std::pair<int, int>> pairs;
  place(place, 0, pairs);

  int superfluous = 0;
  int cases = 0;
  // Each of the five signs takes two bits of the code, the first sign the lowest, which gives 1024
  // codes and, with 31 placements, 31744 cases. Code 6 is binary 0110: its low bits 10 pick '*',
  // the next 01 pick '-', and the rest '+', so the row reads 6*5-4+3+2+1.
  for (int code = 0; code < 1 << (2 * (kCount - 1)); ++code) {
    for (const std::vector<std::pair<int, int>>& placement : placements) {
      Arrangement arrangement;
      arrangement.kind = {static_cast<int>(placement.size()), false};
      arrangement.count = kCount;
      std::string text;
      for (int i = 0; i < kCount; ++i) {
        ArrangedNumber& number = arrangement.numbers[i];
        number.value = kCount - i;
        // One flag of each sort is enough for a number: pairs are disjoint and span two numbers or
        // more, so no number opens two pairs, closes two, or does both.
        for (const auto& [first, last] : placement) {
          number.opens = number.opens || first == i;
          number.closes = number.closes || last == i;
        }
        if (i > 0) {
          arrangement.signs[i - 1] = kSigns[(code >> (2 * (i - 1))) & 3];
          text += arrangement.signs[i - 1];
        }
        // The text must describe the same row as the arrangement, since the expected verdict comes
        // from the text and the tested one from the arrangement. An opening bracket therefore goes
        // between the sign and its number.
        if (number.opens) text += '(';
        text += std::to_string(number.value);
        if (number.closes) text += ')';
      }
      // One pair that cannot change the value makes the whole hit superfluous. Each is judged
      // within the full text, with the other pairs in place.
      bool expected = false;
      for (int pair = 0; pair < static_cast<int>(placement.size()); ++pair)
        expected = expected || !test_support::PairCanChangeValue(text, pair);
      // Fatal, so a broken rule reports its first failing row and not thousands of them.
      ASSERT_EQ(HasSuperfluousPair(arrangement), expected) << text;
      superfluous += expected ? 1 : 0;
      ++cases;
    }
  }
  // Both verdicts were tried, many times each.
  EXPECT_GT(superfluous, 1000);
  // Without these bounds, a mistake in building the rows that left only one verdict would go
  // unnoticed.
  EXPECT_GT(cases - superfluous, 1000);
}

}  // namespace
}  // namespace morvane
