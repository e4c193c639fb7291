// SPDX-License-Identifier: MIT
#include "tests/support/arrangement_reader.hpp"

#include "search/expression_templates.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvane {

// For failure messages: the arrangement in the tokens the cases use.
void PrintTo(const Arrangement& arrangement, std::ostream* os) {
  *os << "pairs " << arrangement.kind.pairs << (arrangement.kind.factorialBox ? " with !" : "")
      << ":";
  for (int i = 0; i < arrangement.count; ++i) {
    const ArrangedNumber& number = arrangement.numbers[i];
    // Sign i - 1 stands between numbers i - 1 and i, so the first number has none before it.
    if (i > 0) *os << " " << arrangement.signs[i - 1];
    *os << " " << (number.opens ? "(" : "") << number.value << (number.marked ? "!" : "")
        << (number.closes ? ")" : "");
  }
  *os << " = " << arrangement.value;
}

namespace {

// The expected arrangement, written as tokens: "(3!" is a number 3 with a
// mark and a "(" before it, "2)" a number 2 with a ")" after it.
Arrangement Expected(LineKind kind, const std::vector<std::string>& tokens,
                     const std::string& signs, std::int64_t value) {
  // Builds the arrangement from the tokens alone, without the reader's template, so that a mistake
  // in reading cannot also slip into the expectation.
  Arrangement arrangement;
  arrangement.kind = kind;
  arrangement.value = value;
  arrangement.count = static_cast<int>(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string token = tokens[i];
    ArrangedNumber& number = arrangement.numbers[i];
    number.opens = token.starts_with('(');
    number.closes = token.ends_with(')');
    // Brackets must go before the mark is looked for: "3!)" ends with ")" and shows its "!" only
    // once that is gone. So "3!)" becomes "3!" and then "3", and "(10!" becomes "10!" and then
    // "10".
    if (number.opens) token.erase(0, 1);
    if (number.closes) token.pop_back();
    number.marked = token.ends_with('!');
    if (number.marked) token.pop_back();
    number.value = std::stoi(token);
  }
  // A case gives one sign fewer than tokens: "+*+" goes with the four numbers 4, 3, 2 and 1.
  for (std::size_t i = 0; i < signs.size(); ++i) arrangement.signs[i] = signs[i];
  return arrangement;
}

// One line that must read back in full. The row is given by its first number, which the test turns
// into the item that ArrangementReader takes.
struct ReadCase {
  const char* name;
  int row;  // its first number
  std::string line;
  Arrangement expected;
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure message
// instead of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadArrangementTest : public testing::TestWithParam<ReadCase> {};

// Holds the three ways of reading to one line: the kind from its tag, the value from its end, and
// the arrangement from everything between as well. The first two need no row, the last needs the
// row's template.
TEST_P(ReadArrangementTest, ReadsNumbersMarksSignsBracketsAndValue) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadLineKind(c.line), c.expected.kind);
  EXPECT_EQ(ReadLineValue(c.line), c.expected.value);
  const std::optional<Arrangement> read = ArrangementReader(RowItemStartingAt(c.row)).Read(c.line);
  // Must be an ASSERT: it leaves the test when nothing was read, where the next line would
  // dereference an empty optional.
  ASSERT_TRUE(read.has_value()) << c.line;
  EXPECT_EQ(*read, c.expected) << c.line;
}

constexpr LineKind kPlain{0, false};
constexpr LineKind kFactorialsOnly{0, true};

// A line is its tag, the row's text, " = " and the value; with the factorial box the text stands
// twice, first with marks and then with the factorials worked out. Marks and brackets come from
// the first, so "(4! +  3!)" gives the numbers 4 and 3 with marks, though the second text says 24
// and 6. The value is read, not computed, but each should still be the true result: 4 + 3 * 2 + 1
// = 11.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadArrangementTest,
    testing::Values(
        ReadCase{"Plain", 4, " :  4  +  3   *  2  + 1  = 11",
                 Expected(kPlain, {"4", "3", "2", "1"}, "+*+", 11)},
        ReadCase{"NegativeValue", 5, " 2() : (5  -  4   *  3 ) - (2  + 1) = -10",
                 Expected({2, false}, {"(5", "4", "3)", "(2", "1)"}, "-*-+", -10)},
        // The marked text is read; its numbers stay as they are.
        ReadCase{"FactorialsOnlyWithTenMarked", 10,
                 " ! :  10! *  9   /  8   /  7!  *  6   *  5   /  4   /  3   +  2  * 1  =  "
                 "3628800 *  9   /  8   /  5040  *  6   *  5   /  4   /  3   +  2  * 1  = 2027",
                 Expected(kFactorialsOnly, {"10!", "9", "8", "7!", "6", "5", "4", "3", "2", "1"},
                          "*//**//+*", 2027)},
        ReadCase{"OnePairRowTen", 10,
                 "  1() :  10  + (9   +  8   *  7   *  6   -  5   -  4 ) *  3   *  2  + 1  = 2027",
                 Expected({1, false}, {"10", "(9", "8", "7", "6", "5", "4)", "3", "2", "1"},
                          "++**--**+", 2027)},
        // With the factorial box, a hit without marks keeps the "!" tag.
        ReadCase{"OnePairFactorialBoxNoMark", 4,
                 " !&1() : (4  +  3   +  2  + 1) = (4  +  3   +  2  + 1) = 10",
                 Expected({1, true}, {"(4", "3", "2", "1)"}, "+++", 10)},
        ReadCase{"TwoPairsMarksBeforeClosing", 4,
                 " !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10",
                 Expected({2, true}, {"(4!", "3!)", "(2", "1)"}, "+/+", 10)},
        ReadCase{"ThreePairsFactorials", 10,
                 " !&3() : (10! +  9   +  8   -  7!  *  6!) *  5!  - (4   +  3!) - (2  + 1) = "
                 "(3628800 +  9   +  8   -  5040  *  720) *  120  - (4   +  6) - (2  + 1) = 2027",
                 Expected({3, true}, {"(10!", "9", "8", "7!", "6!)", "5!", "(4", "3!)", "(2", "1)"},
                          "++-**-+-+", 2027)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Both ends of the range must read, and one past the upper end must give nothing instead of a
// wrapped number. The lower end works because the "-" is parsed together with its digits;
// 9223372036854775808 alone would not fit.
TEST(ReadLineValue, TakesTheWhole64BitRangeAndNothingPast) {
  EXPECT_EQ(ReadLineValue(" 2() : (4  +  3 ) + (2  + 1) = -9223372036854775808"),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ReadLineValue(" 2() : (4  +  3 ) + (2  + 1) = 9223372036854775807"),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ReadLineValue(" 2() : (4  +  3 ) + (2  + 1) = 9223372036854775808"), std::nullopt);
  // Here " = " is found but no digit follows, so the number parser fails on an empty range. In the
  // next line the blank after 10 ends the backward search for digits at once, and no " = " stands
  // right before the line's end.
  EXPECT_EQ(ReadLineValue(" 2() : (4  +  3 ) + (2  + 1) = "), std::nullopt);
  EXPECT_EQ(ReadLineValue(" 2() : (4  +  3 ) + (2  + 1) = 10 "), std::nullopt);
}

// A line that must give no arrangement. With hasKind false the tag already fails; with it true the
// tag is good, and the fault lies in the text, the brackets, the marks or the value behind it.
struct UnreadableCase {
  const char* name;
  std::string line;
  bool hasKind;  // the tag alone is one of a hit line
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableLineTest : public testing::TestWithParam<UnreadableCase> {};

// Each line is read against the row 4..1. " :  4  +  3   +  5  + 1  = 13" adds up and is still
// refused, because the digits must be the template's. "ClosedBeforeOpened" has one closing
// bracket, as its tag asks, so counting pairs would not catch it; the order of the brackets does.
TEST_P(UnreadableLineTest, HoldsNoArrangementOfTheRow) {
  const UnreadableCase& c = GetParam();
  // Checked apart from the arrangement, since ViewLines throws for a line with a kind but no
  // arrangement and treats one without a kind as a header or closing line.
  EXPECT_EQ(ReadLineKind(c.line).has_value(), c.hasKind) << c.line;
  EXPECT_EQ(ArrangementReader(RowItemStartingAt(4)).Read(c.line), std::nullopt) << c.line;
}

// Lines of the row 4..1, or as good as.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnreadableLineTest,
    testing::Values(
        UnreadableCase{"Header", "4 ? 3 ? 2 ? 1 = 10 Поехали! ", false},
        UnreadableCase{"Closing", "Поиск решений завершён.", false},
        UnreadableCase{"Interruption", "Процесс поиска решений прерван.", false},
        UnreadableCase{"Empty", "", false},
        UnreadableCase{"NoValue", "  1() : (4  +  3 ) +  2  + 1  = ", true},
        UnreadableCase{"ValueNotANumber", "  1() : (4  +  3 ) +  2  + 1  = ten", true},
        UnreadableCase{"LineOfAnotherRow", " :  5  +  4   +  3   +  2  + 1  = 15", true},
        UnreadableCase{"ANumberChanged", " :  4  +  3   +  5  + 1  = 13", true},
        UnreadableCase{"OneBlankShort", " : 4  +  3   +  2  + 1  = 10", true},
        UnreadableCase{"SignMissing", " :  4     3   +  2  + 1  = 10", true},
        UnreadableCase{"NoSignCharacter", " :  4  x  3   +  2  + 1  = 10", true},
        UnreadableCase{"MarkedTextMissing", " !&1() : (4  +  3 ) +  2  + 1  = 10", true},
        UnreadableCase{"MarkedTextWithoutFactorialBox",
                       "  1() : (4  +  3 ) +  2  + 1  = (4  +  3 ) +  2  + 1  = 10", true},
        UnreadableCase{"MarkWithoutFactorialBox", "  1() : (4! -  3 ) +  2  + 1  = 10", true},
        UnreadableCase{"BracketWhereAMarkGoes", " !&1() : (4( -  3 ) +  2  + 1  = 10", true},
        UnreadableCase{"FewerPairsThanTheTag", " 2() : (4  +  3 ) +  2  + 1  = 10", true},
        UnreadableCase{"MorePairsThanTheTag", "  1() : (4  +  3 ) + (2  + 1) = 10", true},
        UnreadableCase{"Nested", " 2() : (4  + (3   +  2) + 1) = 10", true},
        UnreadableCase{"PairAroundOneNumber", "  1() :  4  + (3 ) +  2  + 1  = 10", true},
        UnreadableCase{"ClosedBeforeOpened", "  1() :  4  +  3 ) + (2  + 1  = 10", true},
        UnreadableCase{"Unclosed", "  1() : (4  +  3   +  2  + 1  = 10", true}),
    [](const testing::TestParamInfo<UnreadableCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name and wants
      // each one unique in the suite, which the case names must keep to.
      return std::string(info.param.name);
    });

// Items run from 0 for the row 10..1 to 6 for the row 4..1, so -1 and 7 are the nearest ones
// outside on either side.
TEST(ArrangementReader, RowsOutsideTheListAreRefused) {
  EXPECT_THROW(ArrangementReader(-1), std::out_of_range);
  EXPECT_THROW(ArrangementReader(7), std::out_of_range);
}

}  // namespace
}  // namespace morvane
